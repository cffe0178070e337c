/*
 * Runs the attendance screen, where a class is chosen and then either one day's register is marked
 * and saved or attendance over a date range is read. Choosing a class, a view or a date leads to
 * loadRegister or loadSummary, coroutines that drop an answer once a newer request has started. A
 * loaded register fills m_registerModel; saveNow checks that it is complete and sendRegister hands
 * it to the mutation queue. Before another class or day replaces the rows, unsaved marks go to
 * local storage under m_registerKey, and the next load of that register merges them back.
 */
#include "AttendanceScreen.h"

#include "AttendanceDocuments.h"
#include "AttendanceDrafts.h"
#include "AttendanceRegisterModel.h"
#include "AttendanceRegisterView.h"
#include "AttendanceSummaryModel.h"
#include "data/DataLayer.h"
#include "screens/academic-common/StudentFields.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/OfflineCache.h"
#include "data/ReplayCheck.h"
#include "data/Roles.h"
#include "data/SessionStore.h"
#include "kit/Card.h"
#include "kit/Chart.h"
#include "kit/ChoiceBar.h"
#include "kit/DateField.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/FlowLayout.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/LoadingState.h"
#include "kit/NoticeBanner.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PrintHost.h"
#include "kit/SchoolName.h"
#include "kit/Workbook.h"
#include "shell/KeptDrafts.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenContext.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// One constant serves the read, the queued write and the search in isQueued, which recognises a
// waiting register by this exact path.
const QString kRegisterPath = u"/attendance/register"_s;

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("fieldLabel", true);
    return label;
}

QWidget *labelled(const QString &text, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel *label = fieldLabel(text);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

} // namespace

void AttendanceScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"attendance"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new AttendanceScreen(context, parent); });
}

// The order matters: build fills the date fields from m_date and m_range, and loadArms needs the
// class list that build creates as well as m_management, which decides the request it sends.
AttendanceScreen::AttendanceScreen(Services services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(u"attendanceScreen"_s);
    if (m_services.session && m_services.session->state().user) {
        const QJsonObject user = *m_services.session->state().user;
        m_management = user.value(u"isUniversalDirector"_s).toBool() ||
                       roles::isOneOf(roles::roleOf(user), roles::MANAGEMENT_ROLES);
    }
    m_date = attendance::schoolToday();
    m_range = attendance::defaultRange(m_date);
    build();
    loadArms();
}

// Without a data layer the storage is null, and keepShown and restoreShown then do nothing.
// Refreshing on changes and opening a class on request are set up only here, so a screen made
// straight from Services has neither.
AttendanceScreen::AttendanceScreen(const ScreenContext &context, QWidget *parent)
    : AttendanceScreen(Services{context.api, context.queue, context.cache, context.session,
                                context.data ? context.data->localStorage() : nullptr},
                       parent)
{
    ScreenFreshness::watch(this, context, {u"/attendance/register"_s, u"/attendance/summary"_s},
                           [this](ScreenFreshness::Reason reason) {
                               // A register the service refused stays as it was marked, beside the
                               // refusal, so it can be corrected and sent again: the service's copy
                               // would show it as never taken.
                               if (reason == ScreenFreshness::Reason::Refused)
                                   return;
                               // The register is read again quietly, so marks being typed and the
                               // present notices survive. The summary holds nothing typed and
                               // simply loads anew.
                               if (m_view == View::Register)
                                   QCoro::connect(loadRegister(true), this, [] {});
                               else
                                   loadSummary();
                           });
    // A class asked for from elsewhere (a teacher's home): its register for today, once the classes
    // are in.
    if (context.tabs)
        context.tabs->followOpenRequests(this, u"attendance"_s, u"class"_s, [this](const QJsonObject &record) {
            // The request may come before the class list does. It waits in m_requestedArm, and
            // loadArms opens it once the list is filled.
            m_requestedArm = json::toText(record.value(u"_id"_s));
            if (m_armsLoaded)
                openRequestedArm();
        });
}

void AttendanceScreen::openRequestedArm()
{
    // Taking the request out first means it is tried once: a class missing from the list is
    // forgotten instead of being opened by some later call.
    const QString arm = std::exchange(m_requestedArm, {});
    if (arm.isEmpty() || m_classChoice->findData(arm) < 0)
        return;
    // If the class is already the chosen one, chooseArm returns at once, and setView or
    // setRegisterDate has by then started whatever load was needed. If it is another class, the
    // load chooseArm starts overtakes theirs.
    setView(View::Register);
    setRegisterDate(attendance::schoolToday());
    chooseArm(arm);
}

// The model and the class list are children of this widget and are deleted after this body has
// run, so both calls can still read them.
AttendanceScreen::~AttendanceScreen()
{
    keepDraft();
    keepShown();
}

// The user is part of the key, so people who share a computer each come back to their own class.
QString AttendanceScreen::shownKey() const
{
    return kShownKeyPrefix + userId();
}

// What the screen showed when it went (the tab left, the window closed): the class, the view and
// the day, the day only for the day it was left on, so that tomorrow starts on tomorrow.
void AttendanceScreen::keepShown()
{
    // Before the classes have arrived an empty m_armId does not mean that no class was chosen, and
    // going on would delete the entry saved last time.
    if (!m_services.storage || userId().isEmpty() || !m_armsLoaded)
        return;
    if (m_armId.isEmpty()) {
        m_services.storage->removeItem(shownKey());
        return;
    }
    const QJsonObject shown{{u"classId"_s, m_armId},
                            {u"date"_s, m_date.toString(Qt::ISODate)},
                            {u"view"_s, m_view == View::Summary ? u"summary"_s : u"register"_s},
                            {u"on"_s, attendance::schoolToday().toString(Qt::ISODate)}};
    m_services.storage->setItem(shownKey(), QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)));
}

// Returns true only when a class was chosen from the saved entry. On false, loadArms falls back to
// a teacher's only class.
bool AttendanceScreen::restoreShown()
{
    if (!m_services.storage || userId().isEmpty())
        return false;
    const std::optional<QString> text = m_services.storage->getItem(shownKey());
    if (!text)
        return false;
    const QJsonObject shown = QJsonDocument::fromJson(text->toUtf8()).object();
    const QString arm = shown.value(u"classId"_s).toString();
    // The saved class may be gone from this user's list, and then nothing of the entry is applied,
    // neither its day nor its view.
    if (arm.isEmpty() || m_classChoice->findData(arm) < 0)
        return false;
    const QDate day = QDate::fromString(shown.value(u"date"_s).toString(), Qt::ISODate);
    const QDate today = attendance::schoolToday();
    // The day comes back only on the date it was saved. Left on Wednesday showing Monday's
    // register, the screen reopens on Monday's while it is still Wednesday; on Thursday "on" no
    // longer matches and m_date stays at Thursday.
    if (shown.value(u"on"_s).toString() == today.toString(Qt::ISODate) && day.isValid() && day <= today &&
        day != m_date) {
        m_date = day;
        // m_date already holds the day, so the field's signal is held back and setRegisterDate is
        // not run for it.
        const QSignalBlocker block(m_dateField);
        m_dateField->setValue(day);
    }
    // The view is set before the class so that chooseArm loads just the view that will be seen.
    if (shown.value(u"view"_s).toString() == u"summary"_s)
        setView(View::Summary);
    chooseArm(arm);
    return true;
}

void AttendanceScreen::build()
{
    // Both models must exist before the cards are built, because the tables take them there.
    m_registerModel = new AttendanceRegisterModel(this);
    m_summaryModel = new AttendanceSummaryModel(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new PageFrame(this);
    m_frame = frame;
    outer->addWidget(frame);
    frame->addWidget(new PageHeader(u"clipboard-check"_s, u"Attendance"_s,
                                    u"Take the daily class register and see attendance over time"_s));

    m_error = new ErrorBanner;
    m_error->setObjectName(u"attendanceError"_s);
    frame->addWidget(m_error);

    m_notice = new NoticeBanner(u"good"_s);
    m_notice->setObjectName(u"attendanceNotice"_s);
    m_notice->label()->setProperty("statusDump", u"attendanceNotice"_s);
    frame->addWidget(m_notice);

    frame->addWidget(buildChoiceBar());

    m_page = new QStackedWidget;
    m_loadingClasses = new LoadingState(u"Loading classes…"_s);
    m_pageEmpty = new EmptyState(u"Select a class"_s, u"Choose a class to take or view its register."_s,
                                 u"clipboard-list"_s);
    // The page's state for the development build's status dump (end-to-end runs wait on it).
    if (auto *title = m_pageEmpty->findChild<QLabel *>(u"emptyStateTitle"_s))
        title->setProperty("statusDump", u"attendancePage"_s);
    m_registerCard = buildRegisterCard();
    m_summaryCard = buildSummaryCard();
    for (QWidget *w : {m_loadingClasses, static_cast<QWidget *>(m_pageEmpty), m_registerCard, m_summaryCard})
        m_page->addWidget(w);
    frame->addWidget(m_page);
    frame->addStretch();
    // The register is as tall as the page allows, and the student whose mark the keys set is in view.
    frame->viewport()->installEventFilter(this);
    m_registerCard->installEventFilter(this);
    m_registerTable->installEventFilter(this);
    // The selection model watched here is the one created when buildRegisterCard gave the table
    // its model; giving the table another model later would leave this connection on the old one.
    // The focus check keeps a cursor reset after a load from scrolling the page while the person
    // works elsewhere.
    connect(m_registerTable->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_registerTable->hasFocus())
            revealCurrentStudent();
    });
    connect(m_registerModel, &QAbstractItemModel::modelReset, this, &AttendanceScreen::fitRegister);
    // The classes are not in yet, so this first call shows the loading page.
    refreshPage();
}

bool AttendanceScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Events are watched and passed on, none is swallowed. The reveal is queued so that it runs
    // after the focus change has been dealt with.
    if (event->type() == QEvent::Resize && (watched == m_frame->viewport() || watched == m_registerCard))
        fitRegister();
    else if (event->type() == QEvent::FocusIn && watched == m_registerTable)
        QMetaObject::invokeMethod(this, &AttendanceScreen::revealCurrentStudent, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The register's card fills the page's height, no more than its students need: scrolled to it, the
// header and the choices go out of view and every row the window allows shows, with Save below.
void AttendanceScreen::fitRegister()
{
    // The height follows the model's row count, so build also connects this to modelReset; a
    // resize of the viewport or of the card brings it back through eventFilter.
    const int rows = m_registerModel->rowCount();
    const int rowHeight = m_registerTable->verticalHeader()->defaultSectionSize();
    const int frameWidth = 2 * m_registerTable->frameWidth();
    const int needed = m_registerTable->horizontalHeader()->sizeHint().height() + rows * rowHeight + frameWidth +
                       m_registerTable->horizontalScrollBar()->sizeHint().height();
    // What the card holds beside the table: the status line, the banners, Save and the margins.
    const int around = m_registerCard->sizeHint().height() - m_registerTable->minimumHeight();
    const int page = m_frame->viewport()->height() - 2 * PageFrame::kSpacing / 3;
    const int least = m_registerTable->horizontalHeader()->sizeHint().height() + 3 * rowHeight + frameWidth;
    // Suppose a header of 30, rows of 42, a frame of 2, a scroll bar of 14, a page of 700 and 150
    // around the table. Twenty students need 30 + 840 + 2 + 14 = 886 and get 700 - 150 = 550; five
    // need 256 and get 256. However small the page, three rows remain: 30 + 126 + 2 = 158.
    const int height = std::max(least, std::min(needed, page - around));
    // A new height resizes the card, which calls this method again through the event filter.
    // Leaving a correct height alone ends that round.
    if (m_registerTable->height() != height || m_registerTable->minimumHeight() != height)
        m_registerTable->setFixedHeight(height);
}

void AttendanceScreen::revealCurrentStudent()
{
    // The call may have been queued, and by the time it runs the focus may have moved on or the
    // summary may be showing.
    if (!m_registerTable->hasFocus() || !m_registerCard->isVisible())
        return;
    QWidget *page = m_frame->widget();
    // The register from its status line to Save, then the student's row within it.
    const QPoint top = m_statusLine->mapTo(page, QPoint(0, 0));
    const QPoint bottom = m_saveButton->mapTo(page, QPoint(0, m_saveButton->height()));
    // ensureVisible takes a point and a margin, so the block is given as its centre and half its
    // height plus 4. A top of 200 and a bottom of 700 give the centre 450 and the margin 254,
    // which covers 196 to 704.
    const int half = (bottom.y() - top.y()) / 2;
    m_frame->ensureVisible(top.x(), top.y() + half, 0, half + 4);
    const QModelIndex current = m_registerTable->currentIndex();
    if (!current.isValid())
        return;
    // The table scrolls first, because visualRect is measured from its present scroll position.
    // The page is then moved for the row last, so the row wins when the whole register does not
    // fit.
    m_registerTable->scrollTo(current);
    const QRect row = m_registerTable->visualRect(current);
    const QPoint centre = m_registerTable->viewport()->mapTo(page, row.center());
    m_frame->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 4);
}

QWidget *AttendanceScreen::buildChoiceBar()
{
    auto *card = new Card;
    card->setObjectName(u"attendanceChoices"_s);
    // The choices wrap onto a second row in a narrow window instead of widening the page.
    auto *choices = new QWidget;
    auto *row = new FlowLayout(choices, 14);
    row->setContentsMargins(0, 0, 0, 0);
    row->setRowsFromLeft(true);
    card->contentLayout()->addWidget(choices);

    m_classChoice = new QComboBox;
    m_classChoice->setObjectName(u"attendanceClass"_s);
    m_classChoice->setMinimumWidth(200);
    m_classChoice->setPlaceholderText(u"Select a class"_s);
    m_classChoice->setAccessibleName(u"Class"_s);
    // activated fires for a choice made by the person and not for setCurrentIndex, so loadArms and
    // chooseArm can move the list without starting another load.
    connect(m_classChoice, &QComboBox::activated, this,
            [this](int index) { chooseArm(m_classChoice->itemData(index).toString()); });
    row->addWidget(labelled(u"Class"_s, m_classChoice));

    m_registerViewButton = new QPushButton(u"Daily register"_s);
    m_summaryViewButton = new QPushButton(u"Summary"_s);
    // A button group is exclusive by default, which keeps exactly one of the two views checked.
    auto *group = new QButtonGroup(this);
    for (QPushButton *b : {m_registerViewButton, m_summaryViewButton}) {
        b->setCheckable(true);
        b->setProperty("segment", true);
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
    }
    m_registerViewButton->setChecked(true);
    choicebar::join({m_registerViewButton, m_summaryViewButton});
    // clicked is used and not toggled, so the setChecked calls in setView do not come back here.
    connect(m_registerViewButton, &QPushButton::clicked, this, [this] { setView(View::Register); });
    connect(m_summaryViewButton, &QPushButton::clicked, this, [this] { setView(View::Summary); });
    auto *views = new QWidget;
    auto *viewRow = new QHBoxLayout(views);
    viewRow->setContentsMargins(0, 0, 0, 0);
    viewRow->setSpacing(6);
    viewRow->addWidget(m_registerViewButton);
    viewRow->addWidget(m_summaryViewButton);
    // The blank label takes the same height as the labels of the other choices and keeps the
    // buttons level with their fields.
    row->addWidget(labelled(u" "_s, views));

    m_dateField = new DateField;
    m_dateField->setObjectName(u"attendanceDate"_s);
    // Without keyboard tracking dateChanged waits until the typing is finished; otherwise
    // half-typed dates would each start a load.
    m_dateField->setKeyboardTracking(false);
    // The field gets its value before its signal is connected, as the two range fields below do,
    // so building the bar starts no load.
    m_dateField->setValue(m_date);
    // This limits what can be picked in the field; setRegisterDate makes its own check against
    // today, which also covers days set from code.
    m_dateField->setMaximumDate(attendance::schoolToday());
    connect(m_dateField, &QDateEdit::dateChanged, this, [this] { setRegisterDate(m_dateField->value()); });
    m_dateBox = labelled(u"Date"_s, m_dateField);
    row->addWidget(m_dateBox);

    m_fromField = new DateField;
    m_fromField->setObjectName(u"attendanceFrom"_s);
    m_fromField->setKeyboardTracking(false);
    m_fromField->setValue(m_range.from);
    m_toField = new DateField;
    m_toField->setObjectName(u"attendanceTo"_s);
    m_toField->setKeyboardTracking(false);
    m_toField->setValue(m_range.to);
    connect(m_fromField, &QDateEdit::dateChanged, this, [this] { setSummaryFrom(m_fromField->value()); });
    connect(m_toField, &QDateEdit::dateChanged, this, [this] { setSummaryTo(m_toField->value()); });
    m_rangeBox = new QWidget;
    auto *rangeRow = new QHBoxLayout(m_rangeBox);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setSpacing(14);
    rangeRow->addWidget(labelled(u"From"_s, m_fromField));
    rangeRow->addWidget(labelled(u"To"_s, m_toField));
    // The screen starts on the register, so the range is hidden until setView or refreshPage shows
    // it in place of the single date.
    m_rangeBox->hide();
    row->addWidget(m_rangeBox);
    return card;
}

QWidget *AttendanceScreen::buildRegisterCard()
{
    auto *card = new Card;
    card->setObjectName(u"attendanceRegisterCard"_s);
    card->contentLayout()->setSpacing(12);
    // The banner and the two labels stay outside the ListStateStack, so they can be read while the
    // list shows its loading or empty state.
    m_offlineBanner = new OfflineBanner;
    card->addWidget(m_offlineBanner);
    m_partialLabel = new QLabel;
    m_partialLabel->setObjectName(u"attendancePartial"_s);
    m_partialLabel->setProperty("banner", u"waiting"_s);
    m_partialLabel->setWordWrap(true);
    m_partialLabel->hide();
    card->addWidget(m_partialLabel);
    m_builtFromLabel = new QLabel;
    m_builtFromLabel->setObjectName(u"attendanceBuiltFrom"_s);
    m_builtFromLabel->setProperty("banner", u"waiting"_s);
    m_builtFromLabel->setWordWrap(true);
    m_builtFromLabel->hide();
    card->addWidget(m_builtFromLabel);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    m_statusLine = new QLabel;
    m_statusLine->setObjectName(u"attendanceStatusLine"_s);
    m_statusLine->setWordWrap(true);
    m_statusLine->setProperty("statusDump", u"attendanceStatusLine"_s);
    top->addWidget(m_statusLine, 1);
    m_reloadButton = new QPushButton(icon(u"refresh-cw"_s), u"Reload"_s);
    m_reloadButton->setProperty("secondary", true);
    m_markAllButton = new QPushButton(icon(u"check-circle"_s), u"Mark all present"_s);
    m_markAllButton->setProperty("secondary", true);
    connect(m_reloadButton, &QPushButton::clicked, this, &AttendanceScreen::reloadRegister);
    connect(m_markAllButton, &QPushButton::clicked, this, &AttendanceScreen::markAllPresent);
    top->addWidget(m_reloadButton);
    top->addWidget(m_markAllButton);
    column->addLayout(top);

    m_registerTable = new AttendanceRegisterView;
    // The table needs its model here, since build connects to the selection model that this
    // creates.
    m_registerTable->setRegisterModel(m_registerModel);
    m_registerTable->setFixedHeight(260); // until the page's height is known
    connect(m_registerTable, &AttendanceRegisterView::submitRequested, this, &AttendanceScreen::save);
    column->addWidget(m_registerTable, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_saveButton = new QPushButton(icon(u"check"_s, QColor(Qt::white)), u"Save register"_s);
    m_saveButton->setObjectName(u"attendanceSave"_s);
    m_saveButton->setProperty("primary", true);
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &AttendanceScreen::save);
    bottom->addWidget(m_saveButton);
    column->addLayout(bottom);

    m_registerState = new ListStateStack(
        u"Loading register…"_s, u"No students"_s,
        u"There are no active students in this class (or none saved for offline use)."_s, content);
    card->addWidget(m_registerState, 1);
    // marksChanged comes from single marks, from markAll and from setRows, so the status line and
    // the save button follow each of them without further calls.
    connect(m_registerModel, &AttendanceRegisterModel::marksChanged, this, &AttendanceScreen::refreshCounts);
    return card;
}

QWidget *AttendanceScreen::buildSummaryCard()
{
    auto *card = new Card;
    card->setObjectName(u"attendanceSummaryCard"_s);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_chart = new BarChart;
    m_chart->setObjectName(u"attendanceRateChart"_s);
    m_chart->setValueSuffix(u"%"_s);
    m_chart->setEmptyText(u"No attendance rates in this range"_s);
    m_chart->setMinimumHeight(220);
    auto *chartTitle = new QLabel(u"Attendance rate by student"_s);
    chartTitle->setProperty("cardTitle", true);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(chartTitle, 1);
    m_printSummaryButton = new QPushButton(icon(u"printer"_s), u"Print summary"_s);
    m_printSummaryButton->setObjectName(u"attendancePrintSummary"_s);
    m_printSummaryButton->setProperty("secondary", true);
    m_exportSummaryButton = new QPushButton(icon(u"download"_s), u"Export Excel"_s);
    m_exportSummaryButton->setObjectName(u"attendanceExportSummary"_s);
    m_exportSummaryButton->setProperty("secondary", true);
    titleRow->addWidget(m_exportSummaryButton);
    titleRow->addWidget(m_printSummaryButton);
    connect(m_printSummaryButton, &QPushButton::clicked, this, &AttendanceScreen::printSummary);
    connect(m_exportSummaryButton, &QPushButton::clicked, this, &AttendanceScreen::exportSummary);
    column->addLayout(titleRow);
    column->addWidget(m_chart);
    m_summaryTable = new QTableView;
    m_summaryTable->setObjectName(u"attendanceSummaryTable"_s);
    m_summaryTable->setModel(m_summaryModel);
    m_summaryTable->verticalHeader()->hide();
    m_summaryTable->setShowGrid(false);
    m_summaryTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_summaryTable->verticalHeader()->setDefaultSectionSize(46);
    // This call sets the mode of all columns, so the exception for the student column has to come
    // after it.
    m_summaryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_summaryTable->horizontalHeader()->setSectionResizeMode(AttendanceSummaryModel::StudentColumn,
                                                             QHeaderView::Stretch);
    m_summaryTable->setMinimumHeight(260);
    column->addWidget(m_summaryTable, 1);
    m_summaryState = new ListStateStack(
        u"Loading summary…"_s, u"No attendance yet"_s,
        u"Summaries appear once registers have been taken (needs to have been viewed online once to work offline)."_s,
        content);
    card->addWidget(m_summaryState, 1);
    return card;
}

// The document is made from the rows already in the model, so printing sends no request and gives
// the figures on screen. exportSummary reads the same rows.
PrintDocument AttendanceScreen::summaryDocument() const
{
    return attendancedocs::summaryDocument(m_summaryModel->rows(), schoolNameFor(m_services.session, nullptr),
                                           m_classChoice->currentText(), m_range);
}

void AttendanceScreen::printSummary()
{
    const PrintDocument doc = summaryDocument();
    if (PrintHost *host = PrintHost::current())
        host->printDocument(doc);
}

void AttendanceScreen::exportSummary()
{
    const fileDialogs::SaveOutcome outcome =
        exportWorkbook(attendancedocs::summaryRows(m_summaryModel->rows()), attendancedocs::kSheetName,
                       attendancedocs::fileName(m_classChoice->currentText()), this);
    // Only a failed export is reported; after any other outcome the error banner keeps what it
    // had.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        m_error->setMessage(outcome.error);
}

QString AttendanceScreen::errorMessage() const
{
    return m_error->message();
}

QString AttendanceScreen::notice() const
{
    return m_notice->notice();
}

QString AttendanceScreen::statusLineText() const
{
    return m_statusLine->text();
}

bool AttendanceScreen::registerCardShown() const
{
    return m_page->currentWidget() == m_registerCard;
}

QString AttendanceScreen::partialWarning() const
{
    // isHidden asks for the label's own state. isVisible would also be false while the summary is
    // in front, although the warning still applies to the register.
    return m_partialLabel->isHidden() ? QString() : m_partialLabel->text();
}

void AttendanceScreen::setError(const QString &text)
{
    m_error->setMessage(text);
}

void AttendanceScreen::setNotice(const QString &text, const QString &tone)
{
    m_notice->setNotice(text, tone);
}

QString AttendanceScreen::noticeTone() const
{
    return m_notice->tone();
}

// The notice of a register kept on this computer follows its write: saved once the service took it,
// gone when discarded, and a refusal or a conflict in their own kind, whatever the notice says now.
void AttendanceScreen::followQueued(const QString &localId, const QString &queuedText, const QString &sentText)
{
    queuedoutcome::follow(this, m_services.queue, localId,
                          [this, queuedText, sentText](queuedoutcome::End end, const QueuedMutation &entry) {
                              // A refusal or a conflict is shown whatever the notice says at the
                              // moment, because the person has to act on it.
                              if (end == queuedoutcome::End::Refused) {
                                  setNotice(queuedoutcome::refusedText(entry), u"bad"_s);
                                  return;
                              }
                              if (end == queuedoutcome::End::Conflict) {
                                  setNotice(queuedoutcome::conflictText(), u"waiting"_s);
                                  return;
                              }
                              // Success or removal touches the notice only while it still speaks
                              // of this write: as waiting, refused or in conflict. If another
                              // register's message has taken its place, that message stays.
                              const QString shown = notice();
                              if (shown != queuedText && shown != queuedoutcome::refusedText(entry) &&
                                  shown != queuedoutcome::conflictText())
                                  return;
                              if (end == queuedoutcome::End::Sent)
                                  setNotice(sentText, u"good"_s);
                              else
                                  setNotice({});
                          });
}

QString AttendanceScreen::userId() const
{
    return keptdrafts::ownerOf(m_services.session);
}

QString AttendanceScreen::draftKey() const
{
    // This key follows the present choices, while m_registerKey names the register whose rows are
    // in the model. The two differ while a load is out, or after the class changed behind the
    // summary, and setView compares them to decide whether to load.
    return attendance::Drafts::keyOf(userId(), m_armId, m_date.toString(Qt::ISODate));
}

// Marks set aside for other registers are kept on this computer and offered again when their class
// and day are opened: leaving this screen loses nothing of them, so they are not asked about here
// (quitting and signing out list them, whichever screen shows).
bool AttendanceScreen::hasUnsavedWork() const
{
    // An empty m_registerKey means that no register has been loaded, so there is nothing the marks
    // could be kept under.
    return m_registerModel && m_registerModel->isDirty() && !m_registerKey.isEmpty();
}

bool AttendanceScreen::openKeptDraft(const QString &key)
{
    // The user id and the bar after it must open the key, so a draft kept by another user of this
    // computer is turned down.
    if (userId().isEmpty() || !key.startsWith(userId() + u'|'))
        return false;
    // True means the key was accepted, not that the register is open: before the classes are in,
    // loadArms opens it later.
    m_pendingDraft = key;
    if (m_armsLoaded)
        openPendingDraft();
    return true;
}

void AttendanceScreen::openPendingDraft()
{
    const QString key = std::exchange(m_pendingDraft, {});
    const QDate day = QDate::fromString(attendance::Drafts::dateOf(key), Qt::ISODate);
    setView(View::Register);
    // The day first, so that the class chosen loads the register of the kept day only once.
    if (day.isValid() && day != m_date) {
        const QString arm = m_armId;
        // Clearing the class stops setRegisterDate from loading the old class for the new day. The
        // marks on screen are still kept by it, because keepDraft goes by m_registerKey and not by
        // m_armId.
        m_armId.clear();
        setRegisterDate(day);
        m_armId = arm;
        // chooseArm returns at once for a class that is already chosen, so the register of the new
        // day has to be loaded here directly.
        if (m_armId == attendance::Drafts::armOf(key)) {
            loadRegister();
            return;
        }
    }
    chooseArm(attendance::Drafts::armOf(key));
}

QString AttendanceScreen::unsavedWorkSummary() const
{
    QString out;
    if (m_registerModel && m_registerModel->isDirty() && !m_registerKey.isEmpty()) {
        const QString arm = m_classChoice->currentText();
        const QString day = m_date.toString(u"d MMMM yyyy"_s);
        out = arm.isEmpty() ? u"The attendance marks for %1 have not been saved."_s.arg(day)
                            : u"The attendance marks of %1 for %2 have not been saved."_s.arg(arm, day);
    }
    return out;
}

void AttendanceScreen::discardUnsavedWork()
{
    // The stored copy has to go as well, or the next load of this register would bring the marks
    // back.
    if (!m_registerKey.isEmpty())
        attendance::Drafts(m_services.storage).drop(m_registerKey);
    // The rows keep their marks; only the flag is cleared, which stops keepDraft from storing them
    // again when the screen closes.
    m_registerModel->setClean();
}

// Must run before new rows replace the old ones, so chooseArm and setRegisterDate call it ahead of
// their loads, and the destructor calls it last. The key and the class name both come from
// m_registerKey, so the marks are filed under their own register even when the choices have moved
// on.
void AttendanceScreen::keepDraft()
{
    // Marks made and not saved are kept for the next visit to the same class and day.
    if (m_registerModel && m_registerModel->isDirty() && !m_registerKey.isEmpty())
        attendance::Drafts(m_services.storage)
            .keep(m_registerKey, m_registerModel->rows(),
                  m_classChoice->itemText(m_classChoice->findData(attendance::Drafts::armOf(m_registerKey))));
}

// ---- class arms ---------------------------------------------------------------------------------

QCoro::Task<void> AttendanceScreen::loadArms()
{
    if (!m_services.api)
        co_return;
    // The screen can be closed while the request is out. After each wait the pointer is checked
    // before any member is touched.
    QPointer<AttendanceScreen> self(this);
    RequestOptions options;
    // Management reads the classes of the school and flattens them into arms; a teacher's request
    // returns a ready list under "data". Both end up in m_arms in a form the loop below can read.
    if (m_management)
        options.params.append({u"limit"_s, 200});
    const QString path = m_management ? u"/class"_s : u"/attendance/my-classes"_s;
    const ApiResult result = co_await m_services.api->get(path, options);
    if (!self)
        co_return;
    // Set after a failure too, so that refreshPage leaves the loading page.
    m_armsLoaded = true;
    if (result.ok()) {
        m_arms = m_management ? attendance::flattenArms(result.response().data)
                              : json::member(result.response().data, u"data"_s).toArray();
    } else {
        m_arms = {};
        setError(errorText(result, u"Could not load classes."_s));
    }
    m_classChoice->clear();
    for (const QJsonValue &v : std::as_const(m_arms)) {
        const QJsonObject arm = v.toObject();
        m_classChoice->addItem(studentfields::armLabel(arm), json::toText(arm.value(u"_id"_s)));
    }
    // No class counts as chosen until chooseArm runs, so the list shows its placeholder.
    m_classChoice->setCurrentIndex(-1);
    // Back on the class and day it showed when it was left; else a teacher's only class.
    if (!m_requestedArm.isEmpty())
        openRequestedArm();
    else if (!m_pendingDraft.isEmpty())
        openPendingDraft();
    else if (!restoreShown() && !m_management && m_arms.size() == 1)
        chooseArm(json::toText(m_arms.first().toObject().value(u"_id"_s)));
    // chooseArm refreshes the page itself, but none of the branches above need have chosen a
    // class, and the loading page would then stay.
    refreshPage();
    // The keyboard starts where the work starts: the class choice, or the register once it is chosen;
    // unless it went on to another part of the window meanwhile (along the tab strip, say).
    const QWidget *focused = QApplication::focusWidget();
    if (m_armId.isEmpty() && !m_arms.isEmpty() && (!focused || focused->window() != window() || isAncestorOf(focused)))
        m_classChoice->setFocus();
    Q_EMIT armsReady();
}

void AttendanceScreen::chooseArm(const QString &armId)
{
    // Picking the same class again changes nothing; reading it anew is what Reload is for.
    if (armId == m_armId)
        return;
    // The old rows are still in the model here, so their marks are kept before the load below
    // replaces them.
    keepDraft();
    m_armId = armId;
    // When the choice came from code, the list still shows the former class and is moved here.
    const int index = m_classChoice->findData(armId);
    if (m_classChoice->currentIndex() != index)
        m_classChoice->setCurrentIndex(index);
    m_summaryLoaded = false;
    refreshPage();
    if (m_armId.isEmpty())
        return;
    if (m_view == View::Register)
        loadRegister();
    else
        loadSummary();
}

void AttendanceScreen::setView(View view)
{
    if (view == m_view)
        return;
    m_view = view;
    m_registerViewButton->setChecked(view == View::Register);
    m_summaryViewButton->setChecked(view == View::Summary);
    m_dateBox->setVisible(view == View::Register);
    m_rangeBox->setVisible(view == View::Summary);
    refreshPage();
    // Back on the register, equal keys mean the rows in the model belong to the chosen class and
    // day, so they are redrawn with their unsaved marks. If the class was changed while the
    // summary was open, the keys differ and the register is loaded.
    if (m_armId.isEmpty())
        return;
    // Entering a view loads it; unsaved marks stay in the model while the summary is looked at.
    if (view == View::Register && m_registerKey != draftKey())
        loadRegister();
    else if (view == View::Register)
        refreshRegisterFace();
    else
        loadSummary();
}

void AttendanceScreen::refreshPage()
{
    m_dateBox->setVisible(m_view == View::Register);
    m_rangeBox->setVisible(m_view == View::Summary);
    // The order of the checks sets what is shown: still loading, then no classes at all, then none
    // chosen, then the card of the view. The empty page is shared by two of these, so its texts
    // are set each time.
    if (!m_armsLoaded) {
        showPage(m_loadingClasses);
        return;
    }
    if (m_arms.isEmpty()) {
        m_pageEmpty->setTitle(m_management ? u"No classes yet"_s : u"No class assigned"_s);
        m_pageEmpty->setDescription(
            m_management ? u"Create classes first."_s
                         : u"Only class teachers take attendance. Ask your admin officer to assign you a class."_s);
        showPage(m_pageEmpty);
        return;
    }
    if (m_armId.isEmpty()) {
        m_pageEmpty->setTitle(u"Select a class"_s);
        m_pageEmpty->setDescription(u"Choose a class to take or view its register."_s);
        showPage(m_pageEmpty);
        return;
    }
    showPage(m_view == View::Register ? m_registerCard : m_summaryCard);
}

void AttendanceScreen::showPage(QWidget *page)
{
    // The page is as tall as what it shows, not as the tallest of the others.
    for (int i = 0; i < m_page->count(); ++i) {
        // A stacked layout is as large as its largest page, but counts the height of a page with
        // the Ignored policy as zero.
        QWidget *w = m_page->widget(i);
        w->setSizePolicy(QSizePolicy::Preferred, w == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_page->setCurrentWidget(page);
    m_page->updateGeometry();
}

// ---- the register -------------------------------------------------------------------------------

void AttendanceScreen::setRegisterDate(const QDate &date)
{
    const QDate today = attendance::schoolToday();
    QDate day = date;
    if (!day.isValid())
        day = today; // a cleared field means today
    if (day > today)
        day = m_date; // no day after today
    // The field shows the day after correction, with its signal blocked so that this method is not
    // entered again. If today is Wednesday, Tuesday is open and Thursday comes in, the day falls
    // back to Tuesday, the field is put back and the next check returns without a load.
    if (m_dateField->value() != day) {
        const QSignalBlocker block(m_dateField);
        m_dateField->setValue(day);
    }
    if (day == m_date)
        return;
    // Runs while the model still has the rows of the former day.
    keepDraft();
    m_date = day;
    // In the summary view the day is only remembered; setView finds that the keys differ and loads
    // it later.
    if (!m_armId.isEmpty() && m_view == View::Register)
        loadRegister();
}

void AttendanceScreen::reloadRegister()
{
    loadRegister();
}

// Tells whether a save of this class and day still waits in the queue. The date is compared as
// text, so callers must pass it in the ISO form that sendRegister writes.
bool AttendanceScreen::isQueued(const QString &armId, const QString &date) const
{
    if (!m_services.queue)
        return false;
    for (const QueuedMutation &m : m_services.queue->mutations()) {
        if (m.descriptor.path != kRegisterPath || !m.descriptor.payload)
            continue;
        const QJsonObject body = m.descriptor.payload->toObject();
        if (body.value(u"classId"_s).toString() == armId && body.value(u"date"_s).toString() == date)
            return true;
    }
    return false;
}

QCoro::Task<void> AttendanceScreen::loadRegister(bool quiet)
{
    if (!m_services.api || m_armId.isEmpty())
        co_return;
    QPointer<AttendanceScreen> self(this);
    // Each load takes a new number and only the latest may go on. If class A is chosen and then B
    // before A has answered, A's answer is dropped when it arrives.
    const auto ticket = m_registerGuard.next();
    // Class and day are copied before the wait, so that the request, the check of the answer and
    // the key all speak of the same register.
    const QString armId = m_armId;
    const QString date = m_date.toString(Qt::ISODate);
    // A quiet load leaves the list, the error and the notice as they are, so a refresh in the
    // background does not disturb someone who is marking.
    if (!quiet) {
        m_registerLoading = true;
        setError({});
        setNotice({});
        m_registerState->setState(ListStateStack::State::Loading);
    }
    RequestOptions options;
    options.params.append({u"classId"_s, armId});
    options.params.append({u"date"_s, date});
    const ApiResult result = co_await m_services.api->get(kRegisterPath, options);
    if (!self || !m_registerGuard.isLatest(ticket))
        co_return; // the class or the day changed meanwhile: a newer load owns the register
    // Marks typed while a quiet read was out are the user's: the service's copy waits for them. So do
    // marks kept on this computer for this register: until the service has them (or refused them) its
    // copy would show the register as never taken.
    if (quiet &&
        (hasUnsavedWork() || m_saving || (!result.ok() && m_registerModel->rowCount() > 0) || isQueued(armId, date))) {
        // The marks stay, but words about the offline copy are over once the service answered.
        if (result.ok() && !result.response().fromOfflineCache()) {
            m_offlineBanner->setState(false);
            m_partialLabel->hide();
            m_builtFromLabel->hide();
        }
        // A quiet read that failed while students are shown ends here too, so losing the
        // connection does not swap the register for an error.
        co_return;
    }
    m_registerLoading = false;
    attendance::Register reg;
    // A register never opened on this computer, offline: it is built from the student list saved at
    // sign-in rather than refused, and says so.
    const auto savedStudents = [&]() -> std::optional<CachedResponse> {
        // The saved list stands in only when the network failed. An error the service itself
        // returned is shown as an error, not covered by a list built here.
        if (!m_services.cache || result.ok() || !result.error().isNetworkFailure())
            return std::nullopt;
        return m_services.cache->getLatestForEndpoint(u"/student"_s);
    }();
    if (savedStudents) {
        reg = attendance::registerFromStudentList(savedStudents->data, armId);
        reg.offline = true;
        reg.builtFromStudents = true;
    } else if (!result.ok()) {
        // reg stays empty after an error and still goes on to showRegister, so the former class's
        // students do not remain under the new choice.
        setError(result.error().isNetworkFailure() && m_services.cache
                     ? u"This register cannot be built offline: no student list is saved on this computer. Connect "
                       u"to the school service once to keep one."_s
                     : errorText(result, u"Could not load the register."_s));
    } else {
        const QJsonObject body = result.response().data.toObject();
        if (body.value(u"_fromOfflineCache"_s).toBool() && !attendance::isExactRegister(body, armId, date)) {
            // The cache answered with another class's or day's register: build this one from the
            // saved student list instead.
            if (m_services.cache) {
                if (const auto list = m_services.cache->getLatestForEndpoint(u"/student"_s))
                    reg = attendance::registerFromStudentList(list->data, armId);
            }
            reg.offline = true;
            reg.builtFromStudents = true;
        } else {
            reg = attendance::registerFromBody(body);
        }
    }
    // The key changes together with the rows. From here on keepDraft files changes under this
    // register, so the marks of the former one must have been kept already.
    m_registerKey = attendance::Drafts::keyOf(userId(), armId, date);
    const bool restored = [&] {
        // restored is true only when at least one mark was put back. The model then starts out
        // dirty, so the marks are kept again if the screen is left without saving.
        const auto kept = attendance::Drafts(m_services.storage).take(m_registerKey);
        return kept && attendance::restoreMarks(reg.rows, *kept) > 0;
    }();
    // A class just chosen (or a screen just opened) hands the keyboard to the register; a date being
    // typed keeps it.
    QWidget *focused = QApplication::focusWidget();
    const bool focusTable =
        !quiet && (!focused || focused == m_classChoice || focused == m_registerTable || !isAncestorOf(focused));
    showRegister(std::move(reg), restored);
    if (focusTable && m_registerModel->rowCount() > 0)
        m_registerTable->setFocus();
    if (restored)
        setNotice(u"Your unsaved marks for this day were kept. Save the register to send them."_s, u"waiting"_s);
    Q_EMIT registerLoaded();
}

void AttendanceScreen::showRegister(attendance::Register reg, bool unsaved)
{
    // m_register has to be stored first: setRows emits marksChanged, which runs refreshCounts, and
    // that reads m_register.taken. From now on m_register.rows holds the marks as loaded, while
    // the model holds them as edited.
    m_register = std::move(reg);
    m_registerModel->setRows(m_register.rows, unsaved);
    m_offlineBanner->setState(m_register.offline, m_register.cachedAt);
    // What a register never opened on this computer is built from.
    m_builtFromLabel->setText(u"This register is built from the student list saved on this computer, as it has not "
                              "been opened here before. It is sent to the school service when you save and the "
                              "connection is back."_s);
    m_builtFromLabel->setVisible(m_register.builtFromStudents);
    if (m_register.builtFromStudents && m_register.maybePartial) {
        // With a school size of 0 there is no total to compare with, and the wording without
        // numbers is used.
        m_partialLabel->setText(
            m_register.schoolSize > 0
                ? u"The student list saved on this computer holds %1 of the school's %2 students, so this register may "
                  "be missing some of this class. Students missing from it are not on the register you save."_s
                      .arg(m_register.listSize)
                      .arg(m_register.schoolSize)
                : u"The student list saved on this computer may not hold the whole school, so this register may be "
                  "missing some of this class. Students missing from it are not on the register you save."_s);
        m_partialLabel->show();
    } else {
        m_partialLabel->hide();
    }
    refreshRegisterFace();
}

void AttendanceScreen::refreshRegisterFace()
{
    m_registerState->setStateFor(m_registerLoading, m_registerModel->rowCount() == 0);
    refreshCounts();
}

void AttendanceScreen::refreshCounts()
{
    m_statusLine->setText(attendance::statusLine(m_register.taken, attendance::countMarks(m_registerModel->rows())));
    // While a save is out "Saving…" wins over the other texts; after that the button says whether
    // a register is already recorded for the day.
    m_saveButton->setText(m_saving ? u"Saving…"_s : m_register.taken ? u"Update register"_s : u"Save register"_s);
    m_saveButton->setEnabled(!m_saving);
}

// Sets every row, so students already marked late or absent become present as well.
void AttendanceScreen::markAllPresent()
{
    m_registerModel->markAll(u"present"_s);
}

void AttendanceScreen::save()
{
    // A slot cannot wait for the coroutine. Its result is dropped here because saveNow and
    // sendRegister report the outcome on the screen themselves.
    QCoro::connect(saveNow(), this, [](bool) {});
}

QCoro::Task<bool> AttendanceScreen::saveNow()
{
    // The button is disabled during a save, but Enter in the table still arrives here, so m_saving
    // has to stop a second one.
    if (m_saving || m_armId.isEmpty() || m_registerModel->rowCount() == 0)
        co_return false;
    // A register goes out only when it is complete: one unmarked student is enough to stop the
    // save before anything reaches the queue.
    const int left = attendance::countMarks(m_registerModel->rows()).unmarked;
    if (left > 0) {
        setError(u"Mark every student first (%1 left)."_s.arg(left));
        // The first unmarked student takes the focus, so the keyboard can go on from there.
        const auto &rows = m_registerModel->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).status.isEmpty()) {
                // Column 0 is enough, as the view's currentChanged moves the cursor on to the
                // status column of that row.
                m_registerTable->setCurrentIndex(m_registerModel->index(i, 0));
                m_registerTable->setFocus();
                break;
            }
        }
        co_return false;
    }
    co_return co_await sendRegister();
}

QCoro::Task<bool> AttendanceScreen::sendRegister()
{
    if (!m_services.queue)
        co_return false;
    QPointer<AttendanceScreen> self(this);
    // The class or the day can change while the save is out. The key taken now tells afterwards
    // whether this register is still the one on screen.
    const QString key = m_registerKey;
    // Read before the save, because a successful one clears builtFromStudents and the notice still
    // needs to know.
    const bool partial = m_register.builtFromStudents && m_register.maybePartial;
    MutationDescriptor descriptor;
    descriptor.feature = u"attendance"_s;
    descriptor.operation = u"RECORD"_s;
    descriptor.method = u"PUT"_s;
    descriptor.path = kRegisterPath;
    // The same list is sent and later compared with the model, which is how marks changed during
    // the save are noticed.
    const QJsonArray records = attendance::recordsOf(m_registerModel->rows());
    // isQueued finds a waiting register by classId and date in this form, so a change here has to
    // be made there too.
    descriptor.payload = QJsonObject{{u"classId"_s, m_armId},
                                     {u"date"_s, m_date.toString(Qt::ISODate)},
                                     {u"records"_s, records}};
    descriptor.basedOn = basedOn();
    // What the pending changes and the sign-in screen call it: a teacher with five classes tells them apart.
    descriptor.displaySnapshot = snapshotSaying(u"Attendance register · %1 · %2 · %3"_s.arg(
        m_classChoice->currentText(), QLocale::c().toString(m_date, u"ddd d MMM yyyy"_s),
        records.size() == 1 ? u"1 student"_s : u"%1 students"_s.arg(records.size())));
    m_saving = true;
    setError({});
    // Save is disabled while it works: the keys stay with the register instead of leaving the page.
    if (m_saveButton->hasFocus())
        m_registerTable->setFocus();
    refreshCounts();
    // A result that is ok covers two cases: the service has answered, or the write is pending and
    // kept on this computer. Only the first has a response to read.
    const RunResult result = co_await m_services.queue->run(descriptor);
    if (!self)
        co_return false;
    m_saving = false;
    const bool saved = result.ok();
    if (saved) {
        // If another register has been opened meanwhile, its state is left alone; only the stored
        // draft and the notice below concern the one that was sent.
        if (key == m_registerKey) {
            m_register.taken = true;
            // A later save of this register is based on this one.
            if (!result.outcome().pending) {
                // takenAt becomes the version that basedOn gives for the next save, so correcting
                // a register just saved is compared with that save and not with the earlier load.
                const QJsonValue saved = json::member(result.outcome().response->data, u"data"_s);
                m_register.takenAt = json::member(saved, u"takenAt"_s).toString();
                m_register.builtFromStudents = false;
                // The marks sent become the loaded marks in m_register.rows, from which basedOn
                // fills its rows. A student who was not in the records keeps the former status.
                QHash<QString, QString> sent;
                for (const QJsonValue &v : records)
                    sent.insert(v[u"studentId"_s].toString(), v[u"status"_s].toString());
                for (attendance::RegisterRow &row : m_register.rows)
                    row.status = sent.value(row.studentId, row.status);
            }
            // A mark changed while the register was on its way is still to be saved.
            if (attendance::recordsOf(m_registerModel->rows()) == records)
                m_registerModel->setClean();
        }
        // The key from before the wait is used, since m_registerKey may name another register by
        // now.
        attendance::Drafts(m_services.storage).drop(key);
        const QString extra = partial ? u" Students missing from the saved student list are not on it."_s : QString();
        const QString sentText = u"Attendance saved."_s + extra;
        const QString text = result.outcome().pending
                                 ? u"Saved on this computer. It will sync when you are back online."_s + extra
                                 : sentText;
        setNotice(text, result.outcome().pending ? u"waiting"_s : u"good"_s);
        // Until the service answers, then what it made of the register.
        if (result.outcome().pending)
            followQueued(result.outcome().localId, text, sentText);
    } else {
        // Nothing is cleaned or dropped after a failure: the marks stay in the model as unsaved
        // and can be sent again.
        setError(errorText(result.error(), u"Could not save attendance."_s));
    }
    refreshCounts();
    // What became of the save is told above the register: brought into view, as the keys had
    // scrolled the page down to the students.
    QMetaObject::invokeMethod(
        this,
        [this, self] {
            if (self)
                m_frame->ensureWidgetVisible(m_error->isVisible() ? static_cast<QWidget *>(m_error) : m_notice);
        },
        Qt::QueuedConnection);
    Q_EMIT saveFinished();
    co_return saved;
}

// What a save is based on: the register as this screen loaded it. One built from the saved student
// list was never seen here: it counts as not taken yet, so a register taken meanwhile is asked about.
BasedOn AttendanceScreen::basedOn() const
{
    BasedOn b;
    b.kind = replaycheck::kRegister;
    QUrlQuery query;
    query.addQueryItem(u"classId"_s, m_armId);
    query.addQueryItem(u"date"_s, m_date.toString(Qt::ISODate));
    // The query names the class and the day as loadRegister does, so reading this path gives the
    // register that the save is about.
    b.readPath = kRegisterPath + u"?"_s + query.toString(QUrl::FullyEncoded);
    // When this is false the version is empty and no rows are listed, which says that the save
    // builds on no earlier register.
    b.exists = m_register.taken && !m_register.builtFromStudents;
    b.version = b.exists ? m_register.takenAt : QString();
    // The rows come from m_register and not from the model, since the comparison needs the marks
    // as loaded and not the edits about to be sent.
    if (b.exists) {
        for (const attendance::RegisterRow &row : m_register.rows)
            b.rows.insert(row.studentId, row.status);
    }
    return b;
}

// ---- the summary --------------------------------------------------------------------------------

void AttendanceScreen::setSummaryFrom(const QDate &from)
{
    // A date that does not fit the range is not corrected but replaced by the former one. The
    // signal is blocked so that putting it back does not call this method again.
    if (!attendance::acceptsFrom(m_range, from)) {
        const QSignalBlocker block(m_fromField);
        m_fromField->setValue(m_range.from);
        return;
    }
    if (from == m_range.from)
        return;
    m_range.from = from;
    // In the register view the new range is only remembered; switching to the summary loads it.
    if (m_view == View::Summary)
        loadSummary();
}

void AttendanceScreen::setSummaryTo(const QDate &to)
{
    // This end of the range is checked against today as well, which the start is not.
    if (!attendance::acceptsTo(m_range, to, attendance::schoolToday())) {
        const QSignalBlocker block(m_toField);
        m_toField->setValue(m_range.to);
        return;
    }
    if (to == m_range.to)
        return;
    m_range.to = to;
    if (m_view == View::Summary)
        loadSummary();
}

QCoro::Task<void> AttendanceScreen::loadSummary()
{
    if (!m_services.api || m_armId.isEmpty())
        co_return;
    QPointer<AttendanceScreen> self(this);
    // Changing both ends of the range quickly sends two requests, and only the answer to the
    // second may fill the table.
    const auto ticket = m_summaryGuard.next();
    m_summaryLoading = true;
    setError({});
    m_summaryState->setState(ListStateStack::State::Loading);
    RequestOptions options;
    options.params.append({u"classId"_s, m_armId});
    options.params.append({u"from"_s, m_range.from.toString(Qt::ISODate)});
    options.params.append({u"to"_s, m_range.to.toString(Qt::ISODate)});
    const ApiResult result = co_await m_services.api->get(u"/attendance/summary"_s, options);
    if (!self || !m_summaryGuard.isLatest(ticket))
        co_return;
    m_summaryLoading = false;
    m_summaryLoaded = true;
    // The list stays empty after an error or an unsuitable saved copy and still replaces the
    // model's rows, so no figures of the former class or range remain under the new choice.
    QList<attendance::SummaryRow> rows;
    if (!result.ok()) {
        setError(errorText(result, u"Could not load the summary."_s));
    } else {
        const QJsonObject body = result.response().data.toObject();
        // Another class's or range's saved summary is not this one: show nothing rather than its numbers.
        if (body.value(u"_offlineApproximate"_s).toBool())
            setError(u"This summary has not been opened on this computer yet, so it cannot be shown offline."_s);
        else
            rows = attendance::summaryFromBody(body);
    }
    // The chart reads its bars from the model, so the rows must be in place before refreshChart
    // runs; table and chart then show the same load.
    m_summaryModel->setRows(rows);
    m_summaryState->setStateFor(false, rows.isEmpty());
    refreshChart();
    Q_EMIT summaryLoaded();
}

void AttendanceScreen::refreshChart()
{
    // Each student's rate as the service computed it; students with nothing counted have no bar.
    QList<ChartDatum> bars;
    for (const attendance::SummaryBar &bar : attendance::summaryBars(m_summaryModel->rows()))
        bars.append({bar.label, bar.value, bar.tooltip});
    m_chart->setData(bars);
}

} // namespace korvex
