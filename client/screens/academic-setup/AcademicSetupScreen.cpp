/*
 * Builds and drives one page with three lists, and sends the writes that create a record or make a
 * session or term active. For each list a reload method starts a coroutine that fetches it, stores
 * the answer, and hands over to a show method that sets the loading or empty state, the pager and
 * the counts. The two tables keep their records in models, whose reset signal puts badges and
 * buttons back into the cells; sections are held here and drawn as cards. Writes go through the
 * shared mutation queue, and a success starts a fresh fetch of the list concerned. The
 * constructor's order matters, because setView() and the show methods use widgets that the build
 * methods create.
 */
#include "AcademicSetupScreen.h"

#include "shell/BusyButton.h"
#include "shell/ScreenAccess.h"

#include "AddSectionDialog.h"
#include "AddSessionDialog.h"
#include "AddTermDialog.h"
#include "SectionCard.h"
#include "SessionTableModel.h"
#include "TermTableModel.h"
#include "kit/ChoiceBar.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "screens/academic-common/AcademicFormat.h"

#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "kit/ColumnFitter.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

#include <qcoro/qcorotask.h>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kFeature = QStringLiteral("general");
// Column count given to the section grid. The page sizes offered there, 4, 8 and 16, are multiples
// of it, so a full page ends on a full row when the grid has room for all its columns.
constexpr int kSectionColumns = 4;

// A list's failure: the service's message, else the failure's own, else the screen's sentence.
QString loadError(const ApiError &error, const QString &fallback)
{
    return serviceOrOwnMessage(error, fallback);
}

// create() hands the queue this descriptor without a send function, so method, path and payload
// here are what the request is made from. No entity id is set, since the record does not exist
// yet.
MutationDescriptor createDescriptor(const QString &path, const QJsonObject &payload)
{
    MutationDescriptor d;
    d.feature = kFeature;
    d.operation = QStringLiteral("CREATE");
    d.method = QStringLiteral("POST");
    d.path = path;
    d.payload = payload;
    return d;
}

// Activation writes carry their status in the query, so a replay without a body does the same.
MutationDescriptor activationDescriptor(const QString &path, const QString &id)
{
    MutationDescriptor d;
    d.feature = kFeature;
    d.operation = QStringLiteral("UPDATE");
    d.method = QStringLiteral("PATCH");
    // For "/term/t1" this gives "/term/t1?status=active". activationSend() must be given the bare
    // path instead, because it adds the same parameter itself and the status would otherwise
    // appear twice.
    d.path = path + QStringLiteral("?status=active");
    d.entityId = id;
    return d;
}

// Makes the function the queue calls with its own headers to send an activation directly. Path and
// body are captured by value, so the function does not depend on the caller's variables; the
// client is captured as a bare pointer and has to outlive it.
MutationQueue::Send activationSend(ApiClient *api, const QString &path, const QJsonObject &body)
{
    return [api, path, body](HeaderPairs headers) {
        RequestOptions options;
        options.params.append({QStringLiteral("status"), QStringLiteral("active")});
        options.headers = std::move(headers);
        // The body is an empty object for a session and {"status": "active"} for a term; the query
        // parameter is the same in both cases.
        return api->patch(path, QJsonValue(body), options);
    };
}

// Missing and empty text are treated alike, so a heading with a session but no term still reads as
// a pair, with a dash in the second place.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// Shows a record's status word as it came. Plain text format keeps markup in that word from being
// rendered.
QLabel *badge(const QString &status, QWidget *parent)
{
    auto *label = new QLabel(status, parent);
    label->setTextFormat(Qt::PlainText);
    // The comparison is exact and case-sensitive: "active" gives the good look, while "Active", an
    // empty status or another word gives the neutral one.
    label->setProperty("badge", status == QLatin1String("active") ? QStringLiteral("good") : QStringLiteral("neutral"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A cell's own widget covers the cell, so the view's text for it is not drawn through.
QWidget *cellBox(QWidget *child, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("academicCell"));
    // A plain widget needs this attribute for the style sheet to paint its background, and that
    // background is what hides the cell's text.
    box->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    // Adding the child to the layout makes the box its parent, which is why badges and actions can
    // be created without one.
    layout->addWidget(child, 0, Qt::AlignVCenter);
    layout->addStretch();
    return box;
}

// A cell's own widget covers the whole cell: the cell's text padding would otherwise be taken off the
// width its column was fitted to, and squeeze the badge or button in it.
class CellWidgetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Views lay out index widgets through this same editor call, so it takes effect even though
    // editing is switched off on these tables.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
};

// A row's action: a note on the active record, a button that activates any other.
QWidget *activationAction(bool active, QObject *receiver, const std::function<void()> &activate)
{
    // Neither the label nor the button gets a parent here; the caller wraps the result in
    // cellBox(), which takes ownership.
    if (active) {
        auto *label = new QLabel(QStringLiteral("Current Active"));
        label->setTextFormat(Qt::PlainText);
        label->setProperty("status", QStringLiteral("good"));
        return label;
    }
    auto *button = new QPushButton(QStringLiteral("Make Active"));
    button->setProperty("makeActive", true);
    // The receiver is the connection's context, so a click cannot reach the callback once the
    // receiver is destroyed.
    QObject::connect(button, &QPushButton::clicked, receiver, activate);
    return button;
}

// Only the shown page of a stack asks for room, so a short list is not drawn at a long one's height.
void sizeToCurrent(QStackedWidget *stack)
{
    // A stacked widget asks for the largest of its pages' size hints but counts a page with an
    // Ignored policy as zero. With pages 400 and 900 high and the first one shown, the stack asks
    // for 400. The current page must be switched before this runs, as it is compared with
    // currentWidget().
    for (int i = 0; i < stack->count(); ++i) {
        QWidget *page = stack->widget(i);
        const bool shown = page == stack->currentWidget();
        page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    stack->adjustSize();
}

// A table shows all the rows of its page, and the sideways scroll bar under them when the columns
// are wider than the window.
void fitHeight(QTableView *table)
{
    // A maximum above zero means the columns are wider than the viewport, so the scroll bar takes
    // up height under the rows and needs room of its own.
    const QScrollBar *bar = table->horizontalScrollBar();
    const int below = bar->maximum() > 0 ? bar->sizeHint().height() : 0;
    // With a header 40 high, five rows of 52 and no scroll bar this is 40 + 2 + 0 + 260 = 302. The
    // table must have its model set before this is called, since the row count is read from it.
    table->setFixedHeight(table->horizontalHeader()->height() + 2 + below +
                          table->model()->rowCount() * table->verticalHeader()->defaultSectionSize());
}
} // namespace

// Registers a single factory under three tab ids. The same ids are matched in viewForTab(), so an
// id added here needs a case there too, or its tab would open on the sessions view.
void AcademicSetupScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(
        kScreenName, {QStringLiteral("session"), QStringLiteral("term"), QStringLiteral("section")},
        [](const ScreenContext &context, QWidget *parent) { return new AcademicSetupScreen(context, parent); });
}

// An id that is not matched gives no view: the constructor then falls back to Sessions, and the
// tab-change handler leaves the current view as it is.
std::optional<AcademicSetupScreen::View> AcademicSetupScreen::viewForTab(const QString &tabId)
{
    if (tabId == QLatin1String("term"))
        return View::Terms;
    if (tabId == QLatin1String("section"))
        return View::Sections;
    if (tabId == QLatin1String("session"))
        return View::Sessions;
    return std::nullopt;
}

// The models are created in the initialiser list because buildSwitch() already reads both lists
// through them when it writes the counts on its buttons.
AcademicSetupScreen::AcademicSetupScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_sessionModel(new SessionTableModel(this)),
      m_termModel(new TermTableModel(this))
{
    setObjectName(QStringLiteral("academicSetupScreen"));
    // Has to be known before buildHeader(), which hides the create button by it, and before the
    // first rows get their action cells.
    m_mayWrite = screenaccess::mayDo(m_context.session, roles::Action::WritePeriods);
    auto *frame = new PageFrame(this);
    // The scroll bar's width is always kept, so the page does not shift sideways (and a click land
    // on the wrong control) when a longer list makes it appear.
    frame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    buildHeader();
    frame->addWidget(m_header);
    frame->addWidget(buildSwitch());
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_views = new QStackedWidget(this);
    // The pages are added in the order of the View enum, since setView() uses the enum's value as
    // the page index: Sessions 0, Terms 1, Sections 2.
    m_views->addWidget(buildSessionsView());
    m_views->addWidget(buildTermsView());
    m_views->addWidget(buildSectionsView());
    frame->addWidget(m_views);
    frame->addStretch();

    // The dialogs must exist before the first load is started, because loadSessions() passes its
    // result to the term dialog as well.
    m_sessionDialog = new AddSessionDialog(this);
    m_termDialog = new AddTermDialog(this);
    m_sectionDialog = new AddSectionDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_sessionDialog, m_termDialog, m_sectionDialog},
                            [this](const QString &m) { showAlert(m); });
    connectDialogs();

    if (m_context.school)
        connect(m_context.school, &SchoolStore::changed, this, &AcademicSetupScreen::updateHeading);
    // Both the school store and the tab store may be absent; without tabs the page opens on
    // Sessions and is switched with its own buttons.
    if (m_context.tabs) {
        connect(m_context.tabs, &TabStore::activeTabChanged, this, [this](const QString &id) {
            if (const auto v = viewForTab(id))
                setView(*v);
        });
    }
    setView(m_context.tabs ? viewForTab(m_context.tabs->activeTabId()).value_or(View::Sessions) : View::Sessions);
    updateHeading();
    // The loading flags are still true at this point, so these three calls put up the loading
    // states before the requests below are answered.
    showSessions();
    showTerms();
    showSections();
    // These first loads leave m_refreshing at 0, so their completion does not touch the refresh
    // button.
    reloadSessions();
    reloadTerms();
    reloadSections();
    ScreenFreshness::watch(this, m_context, {u"/session"_s, u"/term"_s, u"/section"_s},
                           [this](ScreenFreshness::Reason reason) {
                               (void)reason;
                               // All three lists are fetched again whatever the reason, even when
                               // the change concerned one of the watched paths.
                               refresh();
                           });
}

void AcademicSetupScreen::buildHeader()
{
    m_header = new PageHeader(QStringLiteral("calendar-days"), QStringLiteral("Academic Sessions, Terms & Sections"),
                              QStringLiteral("Configure academic cycles, terms duration, and institutional divisions "
                                             "(Nursery, Primary, JSS, SSS)"),
                              this);
    using Kind = PageAction::Kind;
    m_refresh = m_header->addAction(
        {Kind::Refresh, {}, {}, QStringLiteral("refreshAcademic"), QStringLiteral("Refresh academic data")});
    // Its text follows the chosen tab.
    m_create = m_header->addAction({Kind::Primary, QStringLiteral("plus"), {}, QStringLiteral("createAcademic")});
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // The refresh runs only if start() accepts the press. The matching stop() comes from the
        // reload callbacks, once the count set in refresh() is down to zero.
        if (busybutton::start(m_refresh))
            refresh();
    });
    connect(m_create, &QPushButton::clicked, this, &AcademicSetupScreen::openCreateDialog);
    // A role the service refuses changes to sessions, terms and sections reads them without the buttons
    // that make them.
    if (!m_mayWrite)
        m_create->hide();
}

QWidget *AcademicSetupScreen::buildSwitch()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("academicViewSwitch"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const auto make = [&](View v) {
        auto *button = new QPushButton(bar);
        button->setCheckable(true);
        button->setProperty("segment", true);
        button->setCursor(Qt::PointingHandCursor);
        // The view is captured by value, as the click comes long after this function has returned.
        // setView() sets the checked state of all three buttons, so pressing the one already
        // chosen cannot leave it unchecked.
        connect(button, &QPushButton::clicked, this, [this, v] { setView(v); });
        layout->addWidget(button);
        return button;
    };
    m_sessionsButton = make(View::Sessions);
    m_termsButton = make(View::Terms);
    m_sectionsButton = make(View::Sections);
    choicebar::join({m_sessionsButton, m_termsButton, m_sectionsButton});
    layout->addStretch();
    // Needs all three buttons in place, since it writes the text of each; they are created without
    // one. At this point the lists are empty and each count reads 0.
    updateCounts();
    return bar;
}

QWidget *AcademicSetupScreen::buildTableView(QTableView *table, Pagination *pagination, const QList<int> &giveWay)
{
    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 12);
    table->setObjectName(QStringLiteral("academicTable"));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    // fitHeight() multiplies this height by the number of rows, so rows of differing heights would
    // make the table too tall or too short.
    table->verticalHeader()->setDefaultSectionSize(52);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // fitHeight() makes the table tall enough for its rows, so the surrounding page does the
    // vertical scrolling.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dates, names, badges and the row's action keep their whole width; the first column takes the
    // room left, and on a narrow window the columns given (who created a session, when a term ends:
    // their forms show them) give way.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A view does not take ownership of its delegate, so the table is given as the delegate's
    // parent.
    table->setItemDelegate(new CellWidgetDelegate(table));
    auto *fitter = new ColumnFitter(table, 0);
    fitter->setColumnsThatGiveWay(giveWay);
    // The range changes when the window or the columns change width. The height is then worked out
    // again, so that the sideways bar gets room when it appears and gives it back when it goes.
    connect(table->horizontalScrollBar(), &QScrollBar::rangeChanged, table, [table] { fitHeight(table); });
    layout->addWidget(table);
    auto *pages = new QHBoxLayout;
    pages->setContentsMargins(16, 0, 16, 0);
    pages->addWidget(pagination);
    layout->addLayout(pages);
    return card;
}

QWidget *AcademicSetupScreen::buildSessionsView()
{
    m_sessionTable = new QTableView(this);
    // The model is set before buildTableView() and before the connection to modelReset below. On a
    // reset a view drops its index widgets, and slots run in the order they were connected, so the
    // view clears its old widgets first and placeSessionActions() then adds new ones. The other
    // way round, the new ones would be lost.
    m_sessionTable->setModel(m_sessionModel);
    m_sessionPages = new Pagination(this);
    m_sessionPages->setPageSize(m_sessionModel->pageSize());
    connect(m_sessionPages, &Pagination::pageChanged, m_sessionModel, &SessionTableModel::setPage);
    connect(m_sessionModel, &QAbstractItemModel::modelReset, this, &AcademicSetupScreen::placeSessionActions);
    m_sessionStates =
        new ListStateStack(QStringLiteral("Loading academic sessions…"), QStringLiteral("No academic sessions yet"),
                           QStringLiteral("Create your first session to begin."),
                           buildTableView(m_sessionTable, m_sessionPages, {SessionTableModel::CreatedBy}), this);
    return m_sessionStates;
}

QWidget *AcademicSetupScreen::buildTermsView()
{
    m_termTable = new QTableView(this);
    // The same order holds as for the sessions table: the model goes to the view before modelReset
    // is connected to placeTermActions().
    m_termTable->setModel(m_termModel);
    m_termPages = new Pagination(this);
    m_termPages->setPageSize(m_termModel->pageSize());
    connect(m_termPages, &Pagination::pageChanged, m_termModel, &TermTableModel::setPage);
    connect(m_termModel, &QAbstractItemModel::modelReset, this, &AcademicSetupScreen::placeTermActions);
    m_termStates =
        new ListStateStack(QStringLiteral("Loading academic terms…"), QStringLiteral("No academic terms yet"),
                           QStringLiteral("Create a term under an existing session."),
                           buildTableView(m_termTable, m_termPages, {TermTableModel::Vacation}), this);
    return m_termStates;
}

QWidget *AcademicSetupScreen::buildSectionsView()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_sectionGrid = new CardGrid(kSectionColumns, content);
    m_sectionGrid->setObjectName(QStringLiteral("sectionGrid"));
    layout->addWidget(m_sectionGrid);
    m_sectionPages = new Pagination(content);
    m_sectionPages->setPageSizeOptions({4, 8, 16});
    m_sectionPages->setPageSizeChoiceVisible(true);
    m_sectionPages->setPageSize(m_sectionPageSize);
    // Only the number is kept here; showSections() reads it the next time it runs.
    connect(m_sectionPages, &Pagination::pageSizeChanged, this, [this](int size) { m_sectionPageSize = size; });
    connect(m_sectionPages, &Pagination::pageChanged, this, [this](int page) {
        m_sectionPage = page;
        showSections();
    });
    layout->addWidget(m_sectionPages);
    m_sectionStates = new ListStateStack(
        QStringLiteral("Loading school sections…"), QStringLiteral("No sections configured"),
        QStringLiteral("Add a section (e.g. Primary, JSS, SSS) to organize classes."), content, this);
    return m_sectionStates;
}

void AcademicSetupScreen::connectDialogs()
{
    // Each dialog only reports its payload; create() does the write and closes the form. The last
    // argument names the list to fetch again, and the screen as context ties the task's completion
    // to its lifetime.
    connect(m_sessionDialog, &AddSessionDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(create(u"/session/create"_s, payload, m_sessionDialog, u"Could not create session."_s,
                              &AcademicSetupScreen::reloadSessions),
                       this, [] {});
    });
    connect(m_termDialog, &AddTermDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(
            create(u"/term"_s, payload, m_termDialog, u"Could not create term."_s, &AcademicSetupScreen::reloadTerms),
            this, [] {});
    });
    connect(m_sectionDialog, &AddSectionDialog::submitted, this, [this](const QJsonObject &payload) {
        QCoro::connect(create(u"/section/create"_s, payload, m_sectionDialog, u"Could not create section."_s,
                              &AcademicSetupScreen::reloadSections),
                       this, [] {});
    });
}

// Besides switching, this is called again with the current view to bring the page size and the
// create button up to date, so repeating it must stay harmless.
void AcademicSetupScreen::setView(View view)
{
    m_view = view;
    m_views->setCurrentIndex(int(view));
    sizeToCurrent(m_views);
    m_sessionsButton->setChecked(view == View::Sessions);
    m_termsButton->setChecked(view == View::Terms);
    m_sectionsButton->setChecked(view == View::Sections);
    switch (view) {
    case View::Sessions:
        m_create->setText(QStringLiteral("Create Session"));
        break;
    case View::Terms:
        m_create->setText(QStringLiteral("Create Term"));
        break;
    case View::Sections:
        m_create->setText(QStringLiteral("Create Section"));
        break;
    }
    // A term belongs to a session, so Create Term is disabled while there are no sessions. The
    // other two views leave the button enabled.
    m_create->setEnabled(view != View::Terms || !sessions().isEmpty());
}

QString AcademicSetupScreen::errorMessage() const
{
    return m_error->message();
}

// The model is the one holder of the sessions; the screen keeps no second copy, unlike the
// sections, which live in m_sections.
const QList<AcademicSession> &AcademicSetupScreen::sessions() const
{
    return m_sessionModel->sessions();
}

const QList<AcademicTerm> &AcademicSetupScreen::terms() const
{
    return m_termModel->terms();
}

QPushButton *AcademicSetupScreen::viewButton(View view) const
{
    // Whatever is not Sessions or Terms falls through to Sections, so a fourth view would need its
    // own branch here and in the two lookups below.
    return view == View::Sessions ? m_sessionsButton : view == View::Terms ? m_termsButton : m_sectionsButton;
}

ListStateStack *AcademicSetupScreen::listStates(View view) const
{
    return view == View::Sessions ? m_sessionStates : view == View::Terms ? m_termStates : m_sectionStates;
}

Pagination *AcademicSetupScreen::pagination(View view) const
{
    return view == View::Sessions ? m_sessionPages : view == View::Terms ? m_termPages : m_sectionPages;
}

void AcademicSetupScreen::updateHeading()
{
    if (!m_context.school)
        return;
    // One of the two values is enough for a badge: session "2024/2025" without a term gives
    // "Active: 2024/2025 • —". With neither, the badge text is set to empty.
    const auto &state = m_context.school->state();
    const bool held = (state.currentSession && !state.currentSession->isEmpty()) ||
                      (state.currentTerm && !state.currentTerm->isEmpty());
    m_header->setBadge(
        held ? QStringLiteral("Active: %1 • %2").arg(orDash(state.currentSession), orDash(state.currentTerm))
             : QString());
}

void AcademicSetupScreen::updateCounts()
{
    // The numbers are the sizes of the lists held, not of the page on show.
    m_sessionsButton->setText(QStringLiteral("Academic Sessions (%1)").arg(sessions().size()));
    m_termsButton->setText(QStringLiteral("Academic Terms (%1)").arg(terms().size()));
    m_sectionsButton->setText(QStringLiteral("School Sections (%1)").arg(m_sections.size()));
}

void AcademicSetupScreen::showSessions()
{
    m_sessionStates->setStateFor(m_sessionsLoading, sessions().isEmpty());
    m_sessionPages->setState(m_sessionModel->page(), int(sessions().size()), m_sessionModel->pageSize());
    fitHeight(m_sessionTable);
    updateCounts();
    // The number of sessions decides whether Create Term is enabled, so the current view is
    // applied again after each change to the list; this also fits the stack to the page's new
    // size.
    setView(m_view);
}

void AcademicSetupScreen::showTerms()
{
    m_termStates->setStateFor(m_termsLoading, terms().isEmpty());
    m_termPages->setState(m_termModel->page(), int(terms().size()), m_termModel->pageSize());
    fitHeight(m_termTable);
    updateCounts();
}

void AcademicSetupScreen::showSections()
{
    m_sectionStates->setStateFor(m_sectionsLoading, m_sections.isEmpty());
    m_sectionGrid->clear();
    // Pages count from 1. With 11 sections and 8 to a page, page 2 starts at index 8 and shows
    // indexes 8 to 10; the loop's upper bounds stop it at the end of the list or of the page,
    // whichever comes first.
    const qsizetype first = qsizetype(m_sectionPage - 1) * m_sectionPageSize;
    for (qsizetype i = first; i >= 0 && i < m_sections.size() && i < first + m_sectionPageSize; ++i)
        m_sectionGrid->addCard(new SectionCard(m_sections.at(i), m_sectionGrid));
    m_sectionPages->setState(m_sectionPage, int(m_sections.size()), m_sectionPageSize);
    updateCounts();
}

void AcademicSetupScreen::placeSessionActions()
{
    // The rows are those the model currently shows. Setting an index widget hands it to the view,
    // which deletes the one it replaces.
    for (int row = 0; row < m_sessionModel->rowCount(); ++row) {
        const AcademicSession *s = m_sessionModel->sessionAt(row);
        m_sessionTable->setIndexWidget(m_sessionModel->index(row, SessionTableModel::Status),
                                       cellBox(badge(s->status, nullptr), m_sessionTable));
        // An active row gets its note for readers too. An inactive row gets a button when the role
        // may write, and otherwise its action cell stays without a widget.
        if (!s->isActive() && !m_mayWrite)
            continue;
        // The row number is captured rather than the record's pointer, which could dangle once the
        // list is replaced. A reset rebuilds the buttons, so their numbers keep matching the rows.
        QWidget *action = activationAction(s->isActive(), this, [this, row] { activateSessionAt(row); });
        m_sessionTable->setIndexWidget(m_sessionModel->index(row, SessionTableModel::Actions),
                                       cellBox(action, m_sessionTable));
    }
    // Ending here means that a page change, which arrives as a model reset, also updates the pager
    // and the table's height.
    showSessions();
}

void AcademicSetupScreen::placeTermActions()
{
    for (int row = 0; row < m_termModel->rowCount(); ++row) {
        const AcademicTerm *t = m_termModel->termAt(row);
        m_termTable->setIndexWidget(m_termModel->index(row, TermTableModel::Status),
                                    cellBox(badge(t->status, nullptr), m_termTable));
        // Same rule as for sessions: the note on the active term is shown to everybody, the button
        // only to roles that may write.
        if (!t->isActive() && !m_mayWrite)
            continue;
        QWidget *action = activationAction(t->isActive(), this, [this, row] { activateTermAt(row); });
        m_termTable->setIndexWidget(m_termModel->index(row, TermTableModel::Actions), cellBox(action, m_termTable));
    }
    showTerms();
}

void AcademicSetupScreen::setError(const QString &message)
{
    m_error->setMessage(message);
}

void AcademicSetupScreen::showAlert(const QString &message)
{
    // Opened without blocking, so a coroutine that reports a refusal goes on at once. The box
    // deletes itself on closing, and a new one is made for each message.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Korvex"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("academicAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AcademicSetupScreen::refresh()
{
    // Cleared before the loads start, so a message in the banner afterwards does not stem from
    // before the refresh.
    setError({});
    // One count for each list started below. It is set first, because a load that finished at once
    // would otherwise find 0 and not be counted.
    m_refreshing = 3;
    reloadSessions();
    reloadTerms();
    reloadSections();
}

void AcademicSetupScreen::openCreateDialog()
{
    switch (m_view) {
    case View::Sessions:
        m_sessionDialog->open();
        break;
    case View::Terms:
        // Repeats the condition from setView(), because this slot is public and can be called
        // without the button.
        if (!sessions().isEmpty())
            m_termDialog->open();
        break;
    case View::Sections:
        m_sectionDialog->open();
        break;
    }
}

void AcademicSetupScreen::activateSessionAt(int row)
{
    // A row without a record does nothing. The record is copied into the coroutine's parameter, so
    // it stays valid if the model is filled again while the request is under way.
    if (const AcademicSession *s = m_sessionModel->sessionAt(row))
        QCoro::connect(activateSession(*s), this, [] {});
}

void AcademicSetupScreen::activateTermAt(int row)
{
    if (const AcademicTerm *t = m_termModel->termAt(row))
        QCoro::connect(activateTerm(*t), this, [] {});
}

void AcademicSetupScreen::reloadSessions()
{
    QCoro::connect(loadSessions(), this, [this] {
        // The count falls as each load ends, 3, 2, 1, 0, and the last one frees the button,
        // whether it succeeded or failed. Outside a refresh the count is 0 and the first test
        // keeps it from going negative.
        if (m_refreshing > 0 && --m_refreshing == 0)
            busybutton::stop(m_refresh);
    });
}

void AcademicSetupScreen::reloadTerms()
{
    QCoro::connect(loadTerms(), this, [this] {
        if (m_refreshing > 0 && --m_refreshing == 0)
            busybutton::stop(m_refresh);
    });
}

void AcademicSetupScreen::reloadSections()
{
    QCoro::connect(loadSections(), this, [this] {
        // The three loads may finish in whatever order they like, as they share one count and do
        // not look at which list came in.
        if (m_refreshing > 0 && --m_refreshing == 0)
            busybutton::stop(m_refresh);
    });
}

QCoro::Task<void> AcademicSetupScreen::loadSessions()
{
    // The screen can be destroyed while the request is under way. After the await no member may be
    // touched until this pointer has been checked.
    QPointer<AcademicSetupScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/session"_s, limitOf(100));
    if (!self)
        co_return;
    // Must come before the model is filled: the reset leads through placeSessionActions() to
    // showSessions(), which reads this flag and would still show the loading state.
    m_sessionsLoading = false;
    if (result) {
        m_sessionModel->setSessions(AcademicSession::listFrom(json::member(result.response().data, u"sessions"_s)));
    } else {
        // A failed load empties the table instead of leaving old rows under the error message.
        m_sessionModel->setSessions(QList<AcademicSession>());
        setError(loadError(result.error(), u"Failed to load academic sessions."_s));
    }
    QStringList names;
    QString preset;
    for (const AcademicSession &s : sessions()) {
        names << s.session;
        // The first active session in the list is preselected. If none is active, the first
        // session of the list is taken, and with no sessions the preset stays empty.
        if (preset.isEmpty() && s.isActive())
            preset = s.session;
    }
    if (preset.isEmpty() && !names.isEmpty())
        preset = names.first();
    m_termDialog->setSessions(names);
    // A session already chosen in the term dialog is kept, so a reload while the form is open does
    // not change the user's choice.
    if (m_termDialog->session().isEmpty())
        m_termDialog->setSession(preset);
    showSessions();
    Q_EMIT sessionsLoaded();
}

QCoro::Task<void> AcademicSetupScreen::loadTerms()
{
    QPointer<AcademicSetupScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/term"_s, limitOf(100));
    if (!self)
        co_return;
    // As with sessions, the flag is lowered before the model is filled, because the reset already
    // leads to showTerms().
    m_termsLoading = false;
    if (result) {
        m_termModel->setTerms(AcademicTerm::listFrom(json::member(result.response().data, u"terms"_s)));
    } else {
        m_termModel->setTerms(QList<AcademicTerm>());
        // A school without terms yet answers "not found": that is an empty list, not a fault.
        if (result.error().status() != 404)
            setError(loadError(result.error(), u"Failed to load academic terms."_s));
    }
    showTerms();
    Q_EMIT termsLoaded();
}

QCoro::Task<void> AcademicSetupScreen::loadSections()
{
    QPointer<AcademicSetupScreen> self(this);
    const ApiResult result = co_await m_context.api->get(u"/section"_s, limitOf(100));
    if (!self)
        co_return;
    // No model stands between the sections and their cards, so nothing is redrawn until
    // showSections() is called below.
    m_sectionsLoading = false;
    if (result) {
        m_sections = SchoolSection::listFrom(json::member(result.response().data, u"sections"_s));
    } else {
        m_sections.clear();
        setError(loadError(result.error(), u"Failed to load school sections."_s));
    }
    showSections();
    Q_EMIT sectionsLoaded();
}

QCoro::Task<void> AcademicSetupScreen::create(QString path, QJsonObject payload, QPointer<FormModal> dialog,
                                              QString fallback, void (AcademicSetupScreen::*reload)())
{
    QPointer<AcademicSetupScreen> self(this);
    if (dialog)
        dialog->setBusy(true);
    // "New term · Second Term": the name the dialog was given.
    const QString kind = path.startsWith(u"/session"_s) ? u"session"_s
                         : path.startsWith(u"/term"_s)  ? u"term"_s
                                                        : u"section"_s;
    // The payload is first asked for a member named like the kind, then for "name". A payload to
    // "/term" with the term "Second Term" is described as "New term · Second Term"; if both
    // members are missing or empty, the words are just "New term".
    QString name = payload.value(kind).toString();
    if (name.isEmpty())
        name = payload.value(u"name"_s).toString();
    const QString words = name.isEmpty() ? u"New "_s + kind : u"New "_s + kind + u" · "_s + name;
    MutationDescriptor descriptor = describedAs(createDescriptor(path, payload), words);
    const RunResult result = co_await m_context.queue->run(std::move(descriptor));
    if (!self)
        co_return;
    // The form is released before the result is looked at, so it is usable again after a refusal
    // as well as after a success.
    if (dialog)
        dialog->setBusy(false);
    if (!result) {
        // A refused form is not cleared, so the user can correct the entry and submit it again.
        if (dialog)
            dialog->setError(errorText(result.error(), fallback));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // The form is emptied only after a write that went through, so the next one starts blank.
    if (dialog) {
        dialog->close();
        dialog->clearAfterSave();
    }
    (this->*reload)();
    // The reload has been started but is not awaited, so this signal can arrive before the list
    // shows the new record. Wait for the list's own loaded signal to see it.
    Q_EMIT writeFinished(true);
}

QCoro::Task<void> AcademicSetupScreen::activateSession(AcademicSession session)
{
    QPointer<AcademicSetupScreen> self(this);
    // Held as a guarded pointer because the store, too, could be gone by the time the request
    // returns.
    QPointer<SchoolStore> school = m_context.school;
    // The request goes to /session/deactivate/ followed by the id; the status=active in its query
    // is what asks for activation.
    const QString path = u"/session/deactivate/"_s + session.id;
    // Built before the await: GCC 12 would destroy the temporaries of the awaited call twice.
    MutationDescriptor descriptor =
        describedAs(activationDescriptor(path, session.id), u"Make current · session "_s + session.session);
    MutationQueue::Send send = activationSend(m_context.api, path, QJsonObject());
    const RunResult result = co_await m_context.queue->run(std::move(descriptor), std::move(send));
    if (!self)
        co_return;
    if (!result) {
        // No form belongs to this action, so the refusal is shown in a message box. Neither the
        // store nor the list has been changed at this point.
        showAlert(errorText(result.error(), u"Could not activate this session."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    // The workspace shows the new period at once, also while the activation waits in the queue.
    if (school) {
        // The new period is worked out from the chosen session, the term current so far and the
        // terms loaded on this screen.
        const academic::AcademicPeriod period =
            academic::periodForSession(session.session, school->state().currentTerm, terms());
        school->setAcademicPeriod(period.session, period.term);
    }
    // The rows' statuses are not altered locally; the badges and buttons change when the fetched
    // list fills the model.
    reloadSessions();
    Q_EMIT writeFinished(true);
}

QCoro::Task<void> AcademicSetupScreen::activateTerm(AcademicTerm term)
{
    QPointer<AcademicSetupScreen> self(this);
    QPointer<SchoolStore> school = m_context.school;
    const QString path = u"/term/"_s + term.id;
    // This body travels only with the direct send. The descriptor has no payload and relies on the
    // status in its query.
    QJsonObject body;
    body.insert(u"status"_s, u"active"_s);
    MutationDescriptor descriptor =
        describedAs(activationDescriptor(path, term.id), u"Make current · %1 of %2"_s.arg(term.term, term.session));
    MutationQueue::Send send = activationSend(m_context.api, path, body);
    const RunResult result = co_await m_context.queue->run(std::move(descriptor), std::move(send));
    if (!self)
        co_return;
    if (!result) {
        showAlert(errorText(result.error(), u"Could not activate this term."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (school) {
        // Here the term is the chosen part, and the session current so far is passed along with
        // it. The store is updated only after the queue has accepted the write, so a refusal
        // leaves the heading as it was.
        const academic::AcademicPeriod period = academic::periodForTerm(term, school->state().currentSession);
        school->setAcademicPeriod(period.session, period.term);
    }
    // Only the terms are fetched again; the sessions table keeps the rows it has.
    reloadTerms();
    Q_EMIT writeFinished(true);
}

} // namespace korvex
