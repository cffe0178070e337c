/*
 * Shows the school's generated results as a table, and swaps it for a page of report cards when a
 * class or a single student is opened. Each load reads the results into m_rows and groups them
 * into the model; opening, printing and the broadsheet then work from those groups. The open page
 * keeps its own copy of the results in m_shown and its card widgets in m_cards, so saved comments
 * have to be merged into every copy. The owner starts the first fetch with reload(), because the
 * constructor only builds the widgets and leaves the list in its loading state.
 */
#include "ResultsOverviewView.h"

#include "kit/ColumnFitter.h"

#include "CommentsEditor.h"
#include "ReportCard.h"
#include "ResultsOverviewGenerateDialog.h"
#include "ResultsOverviewModel.h"

#include "data/ApiClient.h"
#include "data/Paging.h"
#include "data/RoleRules.h"
#include "data/Roles.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/Modal.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PlainText.h"
#include "kit/PrintHost.h"
#include "kit/RemoteImageLoader.h"
#include "kit/Workbook.h"
#include "shell/BusyButton.h"
#include "shell/TabStore.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

// An empty role leaves the "role" property unset, so the button stays an ordinary one.
QPushButton *button(const QString &text, const QString &name, QWidget *parent, const QString &role = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!role.isEmpty())
        b->setProperty("role", role);
    return b;
}

} // namespace

bool ResultsOverviewView::canManageResults(const QJsonObject &user)
{
    // The type is trimmed and lower-cased first, so " Exam-Officer " still matches "exam-officer".
    // A user without a staffType gives an empty string, which is then looked up like any other.
    const QString type = user.value(u"staffType"_s).toString().trimmed().toLower();
    return roles::HEAD_ROLES.contains(type) || type == u"exam-officer"_s;
}

namespace {
// The keyboard works a row's actions as the pointer does: Right and Left move from the row to "View"
// and "Class" and back, Enter or Space runs the action that has the keyboard, or opens the row's
// report card when the row itself has it.
class RowActionKeys : public QObject {
public:
    // The table becomes the parent, so the filter lives exactly as long as the table it watches.
    RowActionKeys(QTableView *table, ResultsOverviewActionDelegate *actions)
        : QObject(table), m_table(table), m_actions(actions)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses sent to the table itself are handled; everything else takes its normal
        // route.
        if (watched != m_table || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_table->currentIndex();
        // Without a current row there is nothing to act on. Combinations with Ctrl or Alt are left
        // alone so that shortcuts keep working, while Shift makes no difference.
        if (!current.isValid() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        using Hit = ResultsOverviewActionDelegate::Hit;
        const Hit at = m_actions->keyboardAction();
        switch (key->key()) {
        // Movement stops at both ends instead of wrapping: Right goes from the row to "View" to
        // "Class" and stays there, and Left goes back to the row and stays there. Returning true
        // keeps the table from also moving its current column.
        case Qt::Key_Right:
            move(at == Hit::None ? Hit::View : Hit::Class);
            return true;
        case Qt::Key_Left:
            move(at == Hit::Class ? Hit::View : Hit::None);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // "View" and the row itself both end in viewClicked, so Enter on a plain row opens the
            // report card. The delegate's own signals are reused, which sends keyboard and pointer
            // through the same handlers.
            if (at == Hit::Class)
                Q_EMIT m_actions->classClicked(current.row());
            else
                Q_EMIT m_actions->viewClicked(current.row());
            return true;
        default:
            return false;
        }
    }

private:
    // Needs a valid current index, which eventFilter has already checked.
    void move(ResultsOverviewActionDelegate::Hit hit)
    {
        m_actions->setKeyboardAction(hit);
        const int row = m_table->currentIndex().row();
        // Scrolls to the Action column when an action takes the keyboard, and back to column 0
        // when the row does, so the marked place is in view on a narrow window.
        m_table->scrollTo(m_table->model()->index(
            row, hit == ResultsOverviewActionDelegate::Hit::None ? 0 : int(ResultsOverviewModel::Action)));
        // The keyboard action lives in the delegate and not in the model, so no data change
        // announces it. Without this repaint the ring would stay where it was last drawn.
        m_table->viewport()->update();
    }

    QTableView *m_table;
    ResultsOverviewActionDelegate *m_actions;
};
} // namespace

// Builds both pages, the dialogs and the connections. The list has to be added to m_pages first,
// because showList() returns to it by index 0.
ResultsOverviewView::ResultsOverviewView(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ResultsOverviewModel(this)), m_pages(new QStackedWidget(this))
{
    setObjectName(u"resultsOverview"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    // The list.
    auto *frame = new PageFrame(m_pages);
    // With no session or no signed-in user this is an empty object, and an empty user counts below
    // as one who keeps the curriculum, so the general hint is shown and "My Score Sheets" is left
    // out.
    const QJsonObject user =
        m_context.session ? m_context.session->state().user.value_or(QJsonObject()) : QJsonObject();
    // Only those who keep the curriculum have "Subjects → Teacher Allocations"; everybody else is sent to
    // their own score sheets, one button away.
    const bool keepsCurriculum = user.isEmpty() || roles::allows(user, roles::Action::WriteSubjects);
    auto *header = new PageHeader(
        u"award"_s, u"Results & Report Cards"_s,
        keepsCurriculum ? u"Open a subject's score sheet from Subjects → Teacher Allocations to enter scores."_s
                        : u"Open one of your score sheets from “My Score Sheets” to enter scores."_s,
        frame);
    using Kind = PageAction::Kind;
    m_refresh = header->addAction({Kind::Secondary, {}, u"Refresh"_s, u"refreshResults"_s});
    if (!keepsCurriculum) {
        QPushButton *mine =
            header->addAction({Kind::Secondary, u"clipboard-list"_s, u"My Score Sheets"_s, u"myScoreSheets"_s});
        connect(mine, &QPushButton::clicked, this, [this] {
            if (m_context.tabs)
                m_context.tabs->openTab(u"subjects"_s, {u"My Score Sheets"_s, QJsonObject{{u"view"_s, u"mine"_s}}});
        });
    }
    m_classCards = header->addAction({Kind::Secondary, {}, u"Class report cards"_s, u"classReportCards"_s});
    m_generate = header->addAction({Kind::Primary, {}, u"Generate Result"_s, u"generateResult"_s});
    m_generate->setVisible(canManageResults(user));
    // Stays disabled until a load has delivered at least one class, since the chooser would have
    // nothing to offer.
    m_classCards->setEnabled(false);
    frame->addWidget(header);
    m_error = new ErrorBanner(frame);
    m_error->setObjectName(u"resultsError"_s);
    frame->addWidget(m_error);
    m_partial = new QLabel(frame);
    m_partial->setObjectName(u"resultsPartial"_s);
    m_partial->setVisible(false);
    frame->addWidget(m_partial);
    m_olderScale = plainLabel({}, frame);
    m_olderScale->setObjectName(u"resultsOlderScale"_s);
    m_olderScale->setWordWrap(true);
    m_olderScale->setVisible(false);
    frame->addWidget(m_olderScale);

    m_table = new QTableView(frame);
    m_table->setObjectName(u"resultsTable"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    m_table->setColumnWidth(ResultsOverviewModel::Section, 88);
    m_table->setColumnWidth(ResultsOverviewModel::Reference, 132);
    m_table->setColumnWidth(ResultsOverviewModel::Class, 84);
    m_table->setColumnWidth(ResultsOverviewModel::Period, 128);
    m_table->setColumnWidth(ResultsOverviewModel::Average, 70);
    m_table->setColumnWidth(ResultsOverviewModel::Position, 66);
    m_table->setColumnWidth(ResultsOverviewModel::Action, 128);
    m_table->setColumnWidth(ResultsOverviewModel::Student, 180);
    // The student's name and number keep the room they need; on a narrow window the term (chosen
    // above the list), the section and the result's reference give way to the student, the class,
    // the figures and the action. Where the window is wide, the student column takes the room left.
    auto *fitter = new ColumnFitter(m_table, ResultsOverviewModel::Student);
    fitter->setColumnsThatGiveWay(
        {ResultsOverviewModel::Period, ResultsOverviewModel::Section, ResultsOverviewModel::Reference});
    auto *actions = new ResultsOverviewActionDelegate(m_table);
    // The table does not take ownership of a column delegate; the delegate is freed because the
    // table is its parent.
    m_table->setItemDelegateForColumn(ResultsOverviewModel::Action, actions);
    // Without tracking, Qt sends move events only while a button is held, so the delegate would
    // not hear of plain hovering.
    m_table->setMouseTracking(true);
    m_state = new ListStateStack(u"Loading results…"_s, u"No generated results yet"_s,
                                 u"Use \"Generate Result\" after score sheets are completed."_s, m_table, frame);
    frame->addWidget(m_state, 1);
    m_pages->addWidget(frame);

    // The cards page (a class, or one student).
    m_cardsPage = new QWidget(m_pages);
    m_cardsPage->setObjectName(u"reportCardsPage"_s);
    auto *cardsOuter = new QVBoxLayout(m_cardsPage);
    cardsOuter->setContentsMargins(24, 16, 24, 0);
    auto *bar = new QHBoxLayout;
    auto *back = button(u"← Back to results"_s, u"backToResults"_s, m_cardsPage);
    bar->addWidget(back);
    auto *titles = new QVBoxLayout;
    m_cardsTitle = plainLabel({}, m_cardsPage);
    m_cardsTitle->setObjectName(u"cardsTitle"_s);
    QFont tf = m_cardsTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    tf.setBold(true);
    m_cardsTitle->setFont(tf);
    m_cardsSubtitle = plainLabel({}, m_cardsPage);
    m_cardsSubtitle->setObjectName(u"cardsSubtitle"_s);
    titles->addWidget(m_cardsTitle);
    titles->addWidget(m_cardsSubtitle);
    bar->addLayout(titles, 1);
    m_printAll = button({}, u"printAll"_s, m_cardsPage, u"primary"_s);
    m_print = button(u"Print"_s, u"printCard"_s, m_cardsPage, u"primary"_s);
    m_exportBroadsheet = button(u"Export Excel"_s, u"exportBroadsheet"_s, m_cardsPage);
    m_printBroadsheet = button(u"Print broadsheet"_s, u"printBroadsheet"_s, m_cardsPage);
    connect(m_exportBroadsheet, &QPushButton::clicked, this, &ResultsOverviewView::exportBroadsheet);
    connect(m_printBroadsheet, &QPushButton::clicked, this, &ResultsOverviewView::printBroadsheet);
    bar->addWidget(m_exportBroadsheet);
    bar->addWidget(m_printBroadsheet);
    bar->addWidget(m_printAll);
    bar->addWidget(m_print);
    cardsOuter->addLayout(bar);
    m_cardsScale = plainLabel({}, m_cardsPage);
    m_cardsScale->setObjectName(u"cardsOlderScale"_s);
    m_cardsScale->setWordWrap(true);
    m_cardsScale->setVisible(false);
    cardsOuter->addWidget(m_cardsScale);
    auto *scroll = new QScrollArea(m_cardsPage);
    scroll->setObjectName(u"cardsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cardsHost = new QWidget(scroll);
    m_cardsLayout = new QVBoxLayout(m_cardsHost);
    m_cardsLayout->setContentsMargins(0, 8, 8, 24);
    m_cardsLayout->setSpacing(12);
    scroll->setWidget(m_cardsHost);
    cardsOuter->addWidget(scroll, 1);
    m_pages->addWidget(m_cardsPage);

    m_generateDialog = new ResultsOverviewGenerateDialog(m_context, this);
    m_chooser = new Modal(this, u"Class report cards"_s);
    m_chooser->setObjectName(u"classChooser"_s);
    m_chooser->setSubtitle(u"Pick a class to see and print every student's report card."_s);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (busybutton::start(m_refresh))
            reload();
    });
    connect(m_generate, &QPushButton::clicked, m_generateDialog, &ResultsOverviewGenerateDialog::open);
    connect(m_generateDialog, &ResultsOverviewGenerateDialog::generated, this, &ResultsOverviewView::reload);
    connect(m_classCards, &QPushButton::clicked, this, &ResultsOverviewView::openChooser);
    connect(back, &QPushButton::clicked, this, &ResultsOverviewView::showList);
    connect(actions, &ResultsOverviewActionDelegate::viewClicked, this, [this](int row) {
        const StudentResult &r = m_model->resultAt(row);
        openResult(r.resultId, r.reference);
    });
    connect(actions, &ResultsOverviewActionDelegate::classClicked, this,
            [this](int row) { openGroup(m_model->resultAt(row).groupKey()); });
    // Consumes Enter, Return and Space before the table sees them, so a key press is not also
    // reported through activated below.
    m_table->installEventFilter(new RowActionKeys(m_table, actions));
    // Enter on a row opens its report card.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        // Clicks in the Action column are reported by the delegate, which knows which of the two
        // actions was hit. Handling them here too would open the student's card even when "Class"
        // was meant.
        if (index.column() == ResultsOverviewModel::Action)
            return;
        const StudentResult &r = m_model->resultAt(index.row());
        openResult(r.resultId, r.reference);
    });
    // Both print buttons send whatever is in m_shown; showCards() decides which of the two is
    // visible.
    connect(m_printAll, &QPushButton::clicked, this, [this] { print(m_shown); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(m_shown); });
    m_state->setState(ListStateStack::State::Loading);
    // A new scale saved elsewhere in the workspace shows at once which results are graded with the old.
    if (m_context.school)
        connect(m_context.school, &SchoolStore::changed, this, &ResultsOverviewView::showScaleNotices);
}

// Asks isHidden() and not isVisible(), because a label also counts as not visible while its page
// or window is not on screen. The notice can thus be read at any time.
QString ResultsOverviewView::olderScaleNotice() const
{
    return m_olderScale->isHidden() ? QString() : m_olderScale->text();
}

QString ResultsOverviewView::cardsScaleNotice() const
{
    return m_cardsScale->isHidden() ? QString() : m_cardsScale->text();
}

// Recomputes both notices from the model's groups, m_shown and the current school settings. It
// therefore has to run after either list changes, and also runs whenever the school store reports
// a change.
void ResultsOverviewView::showScaleNotices()
{
    const QDateTime changed =
        results::scaleChangedAt(m_context.school ? m_context.school->state().schoolSettings : QJsonValue());
    const QStringList lines = results::olderScaleLines(m_model->groups(), changed);
    m_olderScale->setText(lines.join(u'\n'));
    m_olderScale->setVisible(!lines.isEmpty());
    const auto when = results::gradedBeforeScale(m_shown, changed);
    // The wording follows the number of open cards, so a class with a single student also reads
    // "This report card was".
    const QString whose = m_shown.size() == 1 ? u"This report card was "_s : u"These report cards were "_s;
    m_cardsScale->setText(when ? whose + results::olderScaleText(*when) + u'.' : QString());
    m_cardsScale->setVisible(when.has_value());
}

// Derived from the visible page and m_openGroup; no separate mode is stored. With the cards page
// in front, an empty group key means a single card.
ResultsOverviewView::Page ResultsOverviewView::page() const
{
    if (m_pages->currentWidget() != m_cardsPage)
        return Page::List;
    return m_openGroup.isEmpty() ? Page::SingleCard : Page::ClassCards;
}

// Each call takes a new ticket, so when two loads overlap, the answer to the earlier one is
// dropped whichever arrives first.
void ResultsOverviewView::reload()
{
    QCoro::connect(load(m_guard.next()), this, [] {});
}

QCoro::Task<void> ResultsOverviewView::load(quint64 ticket)
{
    if (!m_context.api)
        co_return;
    // The view may be destroyed while the request is under way, and the coroutine outlives it. The
    // pointer has to be tested before any member is touched after co_await.
    QPointer<ResultsOverviewView> self(this);
    ApiClient *api = m_context.api;
    m_loading = true;
    // The loading state is shown only when there are no rows yet, so a refresh leaves the present
    // list readable until the new answer comes.
    if (m_rows.isEmpty())
        m_state->setState(ListStateStack::State::Loading);
    const QString path = u"/result/results"_s;
    const RequestOptions first = limitOf(200);
    PageShape shape;
    shape.listKey = u"data"_s;
    const AllPages pages = co_await readAllPages(api, path, first, shape);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    // Reached only by the newest load. An outdated one has returned above, which keeps the loading
    // flag and the busy Refresh button as they are until the newest finishes.
    m_loading = false;
    busybutton::stop(m_refresh);
    if (pages.error) {
        // A refusal or a broken service is said as such, not passed off as "no results".
        m_error->setMessage(errorText(*pages.error, u"Could not load the results."_s));
        m_rows.clear();
    } else {
        m_error->clear();
        m_rows = results::flatten(pages.items);
    }
    // Shown when the read succeeded but did not reach the end of the list, so the rows on screen
    // are not mistaken for the full set.
    m_partial->setVisible(!pages.error && !pages.complete);
    if (!pages.error && !pages.complete)
        m_partial->setText(partialListText(pages, QStringLiteral("results")));
    // The model is filled before the steps below, as the class button, the notices and the
    // reopening of cards all read its groups.
    m_model->setGroups(results::group(m_rows));
    m_classCards->setEnabled(!m_model->groups().isEmpty());
    showScaleNotices();
    // After an error the rows are empty too, so the usual choice of state would show the "No
    // generated results yet" text under the error banner.
    if (pages.error)
        m_state->setState(ListStateStack::State::Content);
    else
        m_state->setStateFor(false, m_rows.isEmpty());
    // An open card page follows the fresh answer.
    if (page() == Page::ClassCards)
        openGroup(m_openGroup);
    else if (page() == Page::SingleCard)
        openResult(m_openResult, m_shown.isEmpty() ? QString() : m_shown.first().reference);
    Q_EMIT loaded();
}

void ResultsOverviewView::closeCards()
{
    showList();
}

// Clears everything that belongs to the open page and returns to the list. It also serves
// showCards() as the reset before new cards are built, and is the fallback when a class or result
// is not found.
void ResultsOverviewView::showList()
{
    m_openGroup.clear();
    m_openResult.clear();
    m_shown.clear();
    // The list holds plain pointers to widgets that are deleted just below, so it is emptied
    // first.
    m_cards.clear();
    // takeAt() hands over only the layout item; its widget still belongs to m_cardsHost and needs
    // its own delete. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pages->setCurrentIndex(0);
}

// Looks the class up by key in the model's present groups, so the cards show the data of the
// latest load.
void ResultsOverviewView::openGroup(const QString &key)
{
    for (const ClassResultGroup &g : m_model->groups()) {
        if (g.key != key)
            continue;
        const QString label = g.classLabel.isEmpty() ? u"Class"_s : g.classLabel;
        showCards(g.results, u"Class report cards"_s,
                  QStringLiteral("%1 · %2 · %3 · %4 students").arg(label, g.sessionName, g.termName).arg(g.results.size()),
                  false);
        m_openGroup = key;
        return;
    }
    showList(); // the class is gone from a fresh list
}

// Built anew on each call from the model's group and the school's current settings, so it includes
// comments merged since the page was opened. Without a school store a default grading scale is
// used.
std::optional<Broadsheet> ResultsOverviewView::broadsheet() const
{
    for (const ClassResultGroup &g : m_model->groups())
        if (g.key == m_openGroup)
            // Graded on the school's own scale, as the score sheets are.
            return Broadsheet::of(g, m_context.school
                                         ? GradingScale::fromSettings(m_context.school->state().schoolSettings)
                                         : GradingScale());
    return std::nullopt;
}

// Uses the printer of the screen context when there is one, and otherwise starts the print job
// directly. Does nothing when no class is open.
void ResultsOverviewView::printBroadsheet()
{
    const std::optional<Broadsheet> sheet = broadsheet();
    if (!sheet)
        return;
    const PrintDocument doc = broadsheet::document(*sheet, userSchoolName());
    if (m_context.printer)
        m_context.printer->printDocument(doc);
    else
        printDocumentJob(doc);
}

void ResultsOverviewView::exportBroadsheet()
{
    const std::optional<Broadsheet> sheet = broadsheet();
    if (!sheet)
        return;
    const fileDialogs::SaveOutcome outcome =
        exportWorkbook(broadsheet::workbookRows(*sheet), broadsheet::kSheetName, broadsheet::fileName(*sheet), this);
    // Only a failed save is reported; with other outcomes the user is returned to the page without
    // a message.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        QMessageBox::warning(this, u"Export"_s, outcome.error);
}

// A result is found by its id when one is given, and the reference is then ignored. Only with an
// empty id does the reference decide: ("", "R-12") opens the first result whose reference is R-12.
// Without a match the list is shown.
void ResultsOverviewView::openResult(const QString &resultId, const QString &reference)
{
    for (const ClassResultGroup &g : m_model->groups())
        for (const StudentResult &r : g.results)
            if ((!resultId.isEmpty() && r.resultId == resultId) || (resultId.isEmpty() && r.reference == reference)) {
                showCards({r}, u"Report card"_s, r.studentName, true);
                m_openResult = resultId;
                return;
            }
    showList();
}

void ResultsOverviewView::showCards(const QList<StudentResult> &list, const QString &title, const QString &subtitle,
                                    bool single)
{
    // Removes the previous cards and empties m_shown, so list must not be m_shown itself. Callers
    // pass a group's results or a list of their own.
    showList();
    m_shown = list;
    m_cardsTitle->setText(title);
    m_cardsSubtitle->setText(subtitle);
    m_printAll->setText(QStringLiteral("Print all (%1)").arg(list.size()));
    m_printAll->setVisible(!single);
    m_printBroadsheet->setVisible(!single);
    m_exportBroadsheet->setVisible(!single);
    m_print->setVisible(single);
    const QJsonObject user = m_context.session ? m_context.session->state().user.value_or(QJsonObject()) : QJsonObject();
    const bool manage = canManageResults(user);
    const QString school = userSchoolName();
    for (const StudentResult &r : list) {
        if (!single) {
            auto *row = new QHBoxLayout;
            QLabel *name = plainLabel(r.studentName, m_cardsHost);
            QFont f = name->font();
            f.setBold(true);
            name->setFont(f);
            row->addWidget(name, 1);
            auto *printOne = button(u"Print"_s, u"printStudent"_s, m_cardsHost);
            const QString id = r.resultId, ref = r.reference;
            // The id and reference are captured by value and looked up at the time of the click,
            // so the print includes comments saved after the page was built.
            connect(printOne, &QPushButton::clicked, this, [this, id, ref] {
                for (const StudentResult &s : std::as_const(m_shown))
                    if (s.resultId == id && s.reference == ref)
                        print({s});
            });
            row->addWidget(printOne);
            // The row is wrapped in a widget because showList() deletes what item->widget()
            // returns. A bare layout returns null there, and its label and button would stay
            // behind. setLayout() moves both into the wrapper, so they go with it.
            auto *rowWidget = new QWidget(m_cardsHost);
            rowWidget->setLayout(row);
            row->setContentsMargins(0, 8, 0, 0);
            m_cardsLayout->addWidget(rowWidget);
        }
        auto *card = new ReportCard(r, ReportCard::schoolNameFor(r, school), logoOf(r), m_cardsHost);
        card->setMaximumWidth(820);
        m_cards.append(card);
        m_cardsLayout->addWidget(card);
        // A result without an id gets no comments editor, since saved comments are matched to
        // their result by id alone.
        if (!r.resultId.isEmpty()) {
            auto *editor = new CommentsEditor(r, manage, m_context.queue, m_cardsHost);
            editor->setMaximumWidth(820);
            connect(editor, &CommentsEditor::commentsSaved, this, &ResultsOverviewView::mergeComments);
            m_cardsLayout->addWidget(editor);
        }
    }
    m_cardsLayout->addStretch();
    showScaleNotices();
    m_pages->setCurrentWidget(m_cardsPage);
    // Comes after the cards are in m_cards, because a logo that arrives later is handed to the
    // cards found there.
    fetchLogos(list);
}

// Brings saved comments into every copy of the result: m_rows for the next regrouping, m_shown for
// printing, the model for the broadsheet, and the cards on screen. The cards are updated in place
// and not rebuilt, because rebuilding would delete the editor whose signal is being handled.
void ResultsOverviewView::mergeComments(const QString &resultId, const QJsonObject &payload)
{
    for (StudentResult &r : m_rows)
        if (r.resultId == resultId)
            r.mergeComments(payload);
    for (StudentResult &r : m_shown)
        if (r.resultId == resultId)
            r.mergeComments(payload);
    m_model->setGroups(results::group(m_rows));
    for (ReportCard *card : std::as_const(m_cards))
        if (card->result().resultId == resultId) {
            StudentResult merged = card->result();
            merged.mergeComments(payload);
            // Only an image already at hand is used here; a null one is not passed on to the card.
            const QImage logo = logoOf(merged);
            card->setResult(merged);
            if (!logo.isNull())
                card->setLogo(logo);
        }
}

// The choices are built each time the chooser opens, so they match the groups of the latest load.
void ResultsOverviewView::openChooser()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const ClassResultGroup &g : m_model->groups()) {
        const QString label = g.classLabel.isEmpty() ? u"Class"_s : g.classLabel;
        auto *choice = new QPushButton(body);
        choice->setObjectName(u"chooseClass"_s);
        choice->setProperty("groupKey", g.key);
        // Button text is drawn as plain text: no markup is read from the service's names.
        choice->setText(QStringLiteral("%1    %2 · %3    %4 cards").arg(label, g.sessionName, g.termName).arg(g.results.size()));
        // Each button keeps its own copy of the key, since a reload can replace the groups while
        // the chooser is open. If the class has gone by the time of the click, openGroup() falls
        // back to the list.
        const QString key = g.key;
        connect(choice, &QPushButton::clicked, this, [this, key] {
            m_chooser->close();
            openGroup(key);
        });
        layout->addWidget(choice);
    }
    m_chooser->setBody(body);
    m_chooser->open();
}

// Makes new cards without a parent and leaves those on screen alone, so the print host can take
// them over without disturbing the open page.
QList<QWidget *> ResultsOverviewView::cardsFor(const QList<StudentResult> &list) const
{
    QList<QWidget *> cards;
    const QString school = userSchoolName();
    for (const StudentResult &r : list)
        cards.append(new ReportCard(r, ReportCard::schoolNameFor(r, school), logoOf(r)));
    return cards;
}

void ResultsOverviewView::print(const QList<StudentResult> &list)
{
    if (list.isEmpty())
        return;
    // Printing never waits for a logo: a card prints with what is on this computer now.
    const QList<QWidget *> cards = cardsFor(list);
    if (m_context.printer)
        m_context.printer->printReportCards(cards);
    else
        printReportCards(cards);
}

// Empty when there is no session or user, or when "school" is not an object, for example a bare
// id. The result serves as the user's school name for cards and broadsheets.
QString ResultsOverviewView::userSchoolName() const
{
    if (!m_context.session || !m_context.session->state().user)
        return {};
    const QJsonValue school = m_context.session->state().user->value(u"school"_s);
    return school.isObject() ? school.toObject().value(u"schoolName"_s).toString().trimmed() : QString();
}

// Looks only in the loader's cache and starts no download. The image is null when the result has
// no logo address, there is no loader, or nothing is cached; fetchLogos() does the downloading.
QImage ResultsOverviewView::logoOf(const StudentResult &result) const
{
    const QString address = ReportCard::logoAddressOf(result);
    if (address.isEmpty() || !m_context.images)
        return {};
    return m_context.images->cached(QUrl(address)).value_or(QImage());
}

// Loads the logos that are not cached yet, once per address: a class of 30 students sharing one
// logo causes one request, not 30.
void ResultsOverviewView::fetchLogos(const QList<StudentResult> &list)
{
    if (!m_context.images)
        return;
    QStringList addresses;
    for (const StudentResult &r : list) {
        const QString a = ReportCard::logoAddressOf(r);
        if (!a.isEmpty() && !addresses.contains(a) && !m_context.images->cached(QUrl(a)))
            addresses.append(a);
    }
    for (const QString &a : std::as_const(addresses)) {
        QPointer<ResultsOverviewView> self(this);
        RemoteImageLoader *images = m_context.images;
        const QUrl url(a);
        // By the time an image arrives, other cards may be open. It is therefore matched by
        // address against the cards present now, and those with a different logo are left alone. A
        // null image changes nothing.
        QCoro::connect(images->load(url), this, [self, a](const QImage &image) {
            if (!self || image.isNull())
                return;
            for (ReportCard *card : std::as_const(self->m_cards))
                if (ReportCard::logoAddressOf(card->result()) == a)
                    card->setLogo(image);
        });
    }
}

} // namespace korvex
