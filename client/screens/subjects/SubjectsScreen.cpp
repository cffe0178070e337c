/*
 * Shows the school's subjects, their allocations to classes and teachers, and the signed-in user's
 * own allocations as three views over one set of loaded data. Service answers are kept raw in the
 * "answered" members; layQueued() lays the waiting writes over them and feeds the two table
 * models, whose resets rebuild the cell widgets, and showState() then brings the visible widgets
 * in line with the members. Dialogs only submit payloads: write() runs them through the queue and
 * reloads the lists they touch. Loads are coroutines, so after a wait each checks that the screen
 * still exists, and the list loads also drop answers overtaken by a newer load. The build order in
 * the constructor matters, because later parts lay out buttons that earlier ones made.
 */
#include "SubjectsScreen.h"

#include "AllocationCard.h"
#include "AllocationDialog.h"
#include "AllocationTableModel.h"
#include "SubjectDialog.h"
#include "SubjectImportDialog.h"
#include "SubjectTableModel.h"
#include "screens/results/ResultsScreen.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/RoleRules.h"
#include "data/SessionStore.h"
#include "kit/CardGrid.h"
#include "kit/ChoiceBar.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/LoadingState.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/SearchField.h"
#include "kit/WaitingMark.h"
#include "kit/Workbook.h"
#include "shell/BusyButton.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QComboBox>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
// Tells write() which lists to read again after a success. It is compared for equality and not
// tested as a bit, so a combination of the two values would reload the allocations only.
constexpr int kTouchesSubjects = 1;
constexpr int kTouchesAllocations = 2;
// Used both for the height of a row and by fitTable() for the height of the whole table. The two
// must agree, since the tables have no vertical scroll bar to reach a row that is cut off.
constexpr int kRowHeight = 48;

// Gives this screen's writes their common first argument. Updates pass the subject's id as
// entityId as well as in the path, while creates leave it out because no id exists yet.
MutationDescriptor descriptor(const QString &operation, const QString &method, const QString &path,
                              std::optional<QJsonValue> payload, std::optional<QString> entityId = std::nullopt)
{
    return makeWrite(u"general"_s, operation, method, path, std::move(payload), std::move(entityId));
}

QString loadError(const ApiError &e, const QString &fallback)
{
    return serviceOrOwnMessage(e, fallback);
}

// Lists of this screen keep their items under `data`.
PageShape dataList()
{
    PageShape shape;
    shape.listKey = u"data"_s;
    return shape;
}

// Makes a read-only table that does not scroll vertically by itself: fitTable() sets its height to
// its rows and the page around it scrolls. Selection is off here, and buildAllocations() turns it
// on again for its own table.
QTableView *makeTable(QAbstractItemModel *model, const QString &name, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setObjectName(name);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setHighlightSections(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setAlternatingRowColors(true);
    return table;
}

// Enter or Space on a row of a table does the row's main action, as in the student directory.
class RowKeys : public QObject {
public:
    // The table is the parent, so the filter lives exactly as long as the table and the caller
    // need not keep a pointer to it.
    RowKeys(QTableView *table, std::function<void(int row)> action)
        : QObject(table), m_table(table), m_action(std::move(action))
    {
        table->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_table || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // Enter on the number pad carries KeypadModifier, so that one is masked out. With any
        // other modifier, such as Ctrl+Enter, or without a current row, the key goes on to the
        // table as usual.
        if (!press || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_table->currentIndex().isValid())
            return false;
        m_action(m_table->currentIndex().row());
        // Returning true keeps the key from the table, which would otherwise handle Enter or Space
        // in its own way as well.
        return true;
    }

private:
    QTableView *m_table;
    std::function<void(int row)> m_action;
};

// The role is the name of a dynamic property set to true, such as "primary" or "danger". The
// Latin-1 copy is a temporary that lives until the end of the statement, long enough for
// setProperty().
QPushButton *smallButton(const QString &text, const QString &name, const QString &role, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty(role.toLatin1().constData(), true);
    return b;
}
} // namespace

void SubjectsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"subjects"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new SubjectsScreen(context, parent); });
}

SubjectsScreen::SubjectsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_subjectModel(new SubjectTableModel(this)),
      m_allocationModel(new AllocationTableModel(this))
{
    setObjectName(u"subjectsScreen"_s);
    // Must be settled before the build methods run: buildHeader() and buildAllocations() hide
    // their write buttons by it, and fillSubjectActions() hides the actions column. It is read
    // once, so a later change of the user's role does not reach an open screen.
    if (context.session && context.session->state().user)
        m_mayWrite = roles::allows(*context.session->state().user, roles::Action::WriteSubjects);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // Comes first because it creates m_refresh, m_export and m_bulk, which buildSwitch() and
    // buildCurriculum() then place in their own layouts.
    buildHeader();
    frame->addWidget(m_header);
    frame->addWidget(buildSwitch());
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_loadingState = new LoadingState(u"Loading curriculum data…"_s, this);
    frame->addWidget(m_loadingState);
    // The pages must be added in the order of the View values, because showState() uses the value
    // itself as the page index.
    m_views = new QStackedWidget(this);
    m_views->addWidget(buildCurriculum());
    m_views->addWidget(buildAllocations());
    m_views->addWidget(buildMine());
    frame->addWidget(m_views);
    frame->addStretch();

    m_subjectDialog = new SubjectDialog(this);
    m_allocationDialog = new AllocationDialog(this);
    m_allocationDialog->periods()->follow(m_context.school);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_subjectDialog, m_allocationDialog}, [this](const QString &m) { showAlert(m); });
    m_importDialog = new SubjectImportDialog(this);
    // Needs all three dialogs to exist, since it connects to their signals.
    connectDialogs();
    // A reset makes a table drop its index widgets, so the cells are built anew after each one.
    // The tables connected to the same signal earlier, in makeTable(), and slots run in the order
    // of connection, so the old cells are gone before the new ones are put in.
    connect(m_subjectModel, &QAbstractItemModel::modelReset, this, &SubjectsScreen::fillSubjectActions);
    connect(m_allocationModel, &QAbstractItemModel::modelReset, this, &SubjectsScreen::fillAllocationActions);
    // A write kept on this computer shows in its list at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, [this] { layQueued(false); });

    // Keyboard use: Ctrl+1, Ctrl+2 and Ctrl+3 switch the views; the own subjects' first sheet button
    // then takes the focus.
    const QList<std::pair<int, View>> keys{
        {Qt::Key_1, View::Curriculum}, {Qt::Key_2, View::Allocations}, {Qt::Key_3, View::Mine}};
    for (const auto &[key, view] : keys) {
        auto *s = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // Works wherever the focus is within the window, and not only inside this screen.
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, view] {
            setView(view);
            if (view == View::Mine && !ownCards().isEmpty())
                ownCards().first()->openButton()->setFocus();
        });
    }
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    m_counter->setProperty("statusDump", u"subjectsCounter"_s);
    // Opened from the results page's "My Score Sheets": the own subjects come first.
    if (const Tab *tab = m_context.tabs ? m_context.tabs->activeTab() : nullptr;
        tab && tab->id == u"subjects"_s && json::member(tab->params, u"view"_s).toString() == u"mine"_s)
        m_view = View::Mine;
    // m_view was set directly above instead of through setView(), so this call is what brings the
    // widgets in line with it.
    showState();
    // The first load replaces the views with the loading state. Later ones go through refresh(),
    // which leaves the lists on screen while they are read.
    QCoro::connect(load(false), this, [] {});
    ScreenFreshness::watch(
        this, m_context,
        {u"/subject"_s, u"/subject-class"_s, u"/section"_s, u"/session"_s, u"/term"_s, u"/class"_s, u"/staff"_s},
        [this](ScreenFreshness::Reason) { refresh(); });
    // A subject chosen in the command palette is shown in the curriculum list.
    if (m_context.tabs)
        m_context.tabs->followOpenRequests(this, u"subjects"_s, u"subject"_s, [this](const QJsonObject &record) {
            showSubject(record.value("_id"_L1).toString());
        });
}

// Brings a subject into sight: finds its place among the matches, turns to its page, switches the
// view, then selects the row and scrolls to it. While a load runs the id only waits in
// m_pendingSubject, and showState() calls this again when loading is over.
void SubjectsScreen::showSubject(QString id)
{
    // The parameter is a copy on purpose: showState() passes m_pendingSubject itself, and a
    // reference to it would turn empty at the clear() below.
    m_pendingSubject = id;
    if (m_loading || id.isEmpty())
        return;
    // Must be emptied before anything below reaches showState(). Both setView() and the model
    // reset after clearing the search call it, and with an id still pending it would call this
    // method again without end.
    m_pendingSubject.clear();
    // A search typed earlier that hides the subject gives way to it.
    if (m_subjectModel->matchIndexOf(id) < 0 && !m_search->text().isEmpty())
        m_search->clear();
    // Looked up again because clearing the search has already refiltered the model through
    // textChanged, so an earlier position would no longer hold.
    const qsizetype at = m_subjectModel->matchIndexOf(id);
    if (at < 0)
        return; // no longer in the curriculum
    const int perPage = m_subjectModel->pageSize();
    // Positions count from 0 and pages from 1. With ten a page, position 23 is on page 23 / 10 + 1
    // = 3, in row 23 % 10 = 3.
    m_subjectModel->setPage(int(at / perPage) + 1);
    setView(View::Curriculum);
    const QModelIndex index = m_subjectModel->index(int(at % perPage), SubjectTableModel::NameColumn);
    m_subjectTable->setCurrentIndex(index);
    // Selected explicitly because this table is in NoSelection mode, where making a cell current
    // does not mark its row.
    m_subjectTable->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_subjectTable->scrollTo(index);
    // The list grows with its rows inside the page, so the page is what scrolls.
    if (auto *frame = findChild<PageFrame *>()) {
        // The row is mapped into the coordinates of the widget the page scrolls. The list is
        // brought into view first and then the row's centre, with a whole row height as margin
        // above and below so that the row is not cut at the edge.
        const QRect row = m_subjectTable->visualRect(index);
        frame->ensureWidgetVisible(m_subjectTable->viewport());
        const QPoint at = m_subjectTable->viewport()->mapTo(frame->widget(), row.center());
        frame->ensureVisible(at.x(), at.y(), 0, row.height());
    }
}

void SubjectsScreen::buildHeader()
{
    m_header = new PageHeader(u"book-open"_s, u"School Curriculum & Subjects"_s,
                              u"Subject directory, class assignments, and teacher assessment allocations"_s, this);
    using Kind = PageAction::Kind;
    // Refresh, export and bulk upload belong to the curriculum list and sit beside its search.
    m_refresh = PageHeader::makeButton({Kind::Refresh, {}, {}, u"refreshSubjects"_s, u"Refresh"_s}, this);
    m_export = PageHeader::makeButton({Kind::Secondary, u"download"_s, u"Export XLSX"_s}, this);
    m_bulk = PageHeader::makeButton({Kind::Secondary, u"upload"_s, u"Bulk Upload"_s}, this);
    m_assign = m_header->addAction({Kind::Secondary, u"user-check"_s, u"Assign Subject"_s});
    m_add = m_header->addAction({Kind::Primary, u"plus"_s, u"Add Subject"_s});
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        // Reloads only when start() returns true. The matching stop() is in load(), once the
        // subjects and the allocations have both been read.
        if (busybutton::start(m_refresh))
            refresh();
    });
    connect(m_export, &QPushButton::clicked, this, &SubjectsScreen::exportSubjects);
    connect(m_bulk, &QPushButton::clicked, this, &SubjectsScreen::openImport);
    connect(m_assign, &QPushButton::clicked, this, &SubjectsScreen::openAssign);
    connect(m_add, &QPushButton::clicked, this, &SubjectsScreen::openAdd);
    // A role the service refuses curriculum changes sees the lists and its own sheets only.
    for (QPushButton *b : {m_bulk, m_assign, m_add})
        b->setVisible(m_mayWrite);
}

QWidget *SubjectsScreen::buildSwitch()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The three buttons start without text, because their labels carry counts that showCounts()
    // fills in below and renews whenever a list changes.
    m_curriculumButton = smallButton(QString(), u"curriculumView"_s, u"secondary"_s, bar);
    m_allocationsButton = smallButton(QString(), u"allocationsView"_s, u"secondary"_s, bar);
    m_mineButton = smallButton(QString(), u"mineView"_s, u"secondary"_s, bar);
    for (QPushButton *b : {m_curriculumButton, m_allocationsButton, m_mineButton}) {
        b->setCheckable(true);
        layout->addWidget(b);
    }
    choicebar::join({m_curriculumButton, m_allocationsButton, m_mineButton});
    layout->addStretch();
    layout->addWidget(m_refresh); // beside the lists it reloads
    // A click toggles a checkable button by itself. setView() ends in showState(), which sets the
    // check state of all three again, so a click on the current view leaves it checked.
    connect(m_curriculumButton, &QPushButton::clicked, this, [this] { setView(View::Curriculum); });
    connect(m_allocationsButton, &QPushButton::clicked, this, [this] { setView(View::Allocations); });
    connect(m_mineButton, &QPushButton::clicked, this, [this] { setView(View::Mine); });
    // Runs before the counter label and the allocation heading are built, which is why
    // showCounts() tests both pointers.
    showCounts();
    return bar;
}

QWidget *SubjectsScreen::buildCurriculum()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *bar = new QFrame(page);
    bar->setProperty("card", true);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    m_search = makeSearchField(u"subjectSearch"_s, u"Search subject or code..."_s, bar);
    m_search->setMinimumWidth(140);
    m_counter = new QLabel(bar);
    m_counter->setObjectName(u"subjectCounter"_s);
    // The count grows a second line, rather than the page a scroll bar, when writes wait.
    m_counter->setWordWrap(true);
    barLayout->addWidget(m_search, 1);
    barLayout->addWidget(m_counter);
    barLayout->addWidget(m_export);
    barLayout->addWidget(m_bulk);
    layout->addWidget(bar);

    // Page 0 is the empty state and page 1 the list. showState() picks between them by these
    // numbers, so the order of adding must stay; the other two views follow the same pattern.
    m_subjectStack = new QStackedWidget(page);
    m_subjectStack->addWidget(
        new EmptyState(u"No subjects yet"_s, u"Add your first subject to the curriculum."_s, u"book-open"_s, page));
    auto *list = new QWidget(page);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    m_subjectTable = makeTable(m_subjectModel, u"subjectTable"_s, list);
    // Sets the mode of all columns at once, so it has to precede the calls for single columns,
    // which it would otherwise undo. Code and Status stay Interactive and take the fixed starting
    // widths given below.
    m_subjectTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_subjectTable->horizontalHeader()->setSectionResizeMode(SubjectTableModel::NameColumn, QHeaderView::Stretch);
    m_subjectTable->horizontalHeader()->setSectionResizeMode(SubjectTableModel::SectionColumn, QHeaderView::Stretch);
    m_subjectTable->horizontalHeader()->setSectionResizeMode(SubjectTableModel::CreatedByColumn, QHeaderView::Stretch);
    m_subjectTable->horizontalHeader()->resizeSection(SubjectTableModel::CodeColumn, 110);
    m_subjectTable->horizontalHeader()->resizeSection(SubjectTableModel::StatusColumn, 130);
    m_subjectTable->horizontalHeader()->setSectionResizeMode(SubjectTableModel::ActionsColumn,
                                                             QHeaderView::ResizeToContents);
    listLayout->addWidget(m_subjectTable);
    m_subjectPages = new Pagination(list);
    // The same ten that showState() passes to setState(); change both together, along with the
    // number of rows the model puts on a page.
    m_subjectPages->setPageSize(10);
    listLayout->addWidget(m_subjectPages);
    m_subjectStack->addWidget(list);
    layout->addWidget(m_subjectStack);
    // setSearch() returns to page 1 before it filters, so a search that narrows three pages to one
    // does not leave the table on a page that is gone.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_subjectModel->setSearch(text);
        showCounts();
    });
    connect(m_subjectPages, &Pagination::pageChanged, m_subjectModel, &SubjectTableModel::setPage);
    return page;
}

QWidget *SubjectsScreen::buildAllocations()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *head = new QHBoxLayout;
    m_allocationHeading = new QLabel(page);
    m_allocationHeading->setObjectName(u"allocationHeading"_s);
    m_allocationHeading->setProperty("sectionTitle", true);
    auto *assignNew = new QPushButton(icon(u"plus"_s, Qt::white), u"Assign New Class"_s, page);
    assignNew->setObjectName(u"assignNewClass"_s);
    assignNew->setProperty("primary", true);
    head->addWidget(m_allocationHeading);
    head->addStretch();
    head->addWidget(assignNew);
    layout->addLayout(head);
    connect(assignNew, &QPushButton::clicked, this, &SubjectsScreen::openAssign);
    assignNew->setVisible(m_mayWrite);

    m_allocationStack = new QStackedWidget(page);
    m_allocationStack->addWidget(new EmptyState(u"No subject allocations yet"_s, QString(), u"layers"_s, page));
    auto *list = new QWidget(page);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    m_allocationTable = makeTable(m_allocationModel, u"allocationTable"_s, list);
    // The other columns share the width through Stretch from makeTable(), while this one is as
    // wide as its button or waiting mark needs.
    m_allocationTable->horizontalHeader()->setSectionResizeMode(AllocationTableModel::SheetColumn,
                                                                QHeaderView::ResizeToContents);
    // From the keyboard: Up and Down choose an allocation, Enter or Space opens its score sheet, and
    // Tab leaves the table for the rows' "Enter Marks" buttons instead of walking every cell.
    m_allocationTable->setTabKeyNavigation(false);
    // Undoes the NoSelection of makeTable(), so that the row RowKeys will act on is visible to the
    // user.
    m_allocationTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_allocationTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_allocationTable->setAccessibleName(u"Allocated subject teachers"_s);
    // The row's main action is its "Enter Marks" button; a row without one has no sheet to open.
    new RowKeys(m_allocationTable, [this](int row) {
        // The cell is looked up at the moment of the key press, since each model reset replaces
        // the cells and a button remembered from before would be gone.
        QWidget *cell =
            m_allocationTable->indexWidget(m_allocationModel->index(row, AllocationTableModel::SheetColumn));
        if (auto *enter = cell ? cell->findChild<QPushButton *>(u"enterMarks"_s) : nullptr)
            enter->click();
    });
    listLayout->addWidget(m_allocationTable);
    m_allocationPages = new Pagination(list);
    m_allocationPages->setPageSize(10);
    listLayout->addWidget(m_allocationPages);
    m_allocationStack->addWidget(list);
    layout->addWidget(m_allocationStack);
    connect(m_allocationPages, &Pagination::pageChanged, m_allocationModel, &AllocationTableModel::setPage);
    return page;
}

QWidget *SubjectsScreen::buildMine()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_mineNotice = new QLabel(page);
    m_mineNotice->setObjectName(u"mineNotice"_s);
    m_mineNotice->setProperty("status", u"waiting"_s);
    m_mineNotice->setWordWrap(true);
    // Stays hidden until loadOwn() finds that the user's own allocations cannot be told from here;
    // showState() then shows it in place of the cards.
    m_mineNotice->hide();
    layout->addWidget(m_mineNotice);
    m_mineStack = new QStackedWidget(page);
    m_mineStack->addWidget(new EmptyState(u"No teaching assignments yet"_s, QString(), u"clipboard-list"_s, page));
    m_mineGrid = new CardGrid(3, page);
    m_mineGrid->setObjectName(u"mineCards"_s);
    m_mineStack->addWidget(m_mineGrid);
    layout->addWidget(m_mineStack);
    return page;
}

void SubjectsScreen::connectDialogs()
{
    // An empty id means a new subject, sent as POST /subject. Otherwise the id goes into both the
    // path and the entity id of the PUT. The name in the description is trimmed, but the payload
    // is sent as the dialog gave it.
    connect(m_subjectDialog, &SubjectDialog::submitted, this, [this](const QString &id, const QJsonObject &payload) {
        const QString name = payload.value("subjectName"_L1).toString().trimmed();
        const auto d =
            id.isEmpty()
                ? describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/subject"_s, payload), u"New subject · "_s + name)
                : describedAs(descriptor(u"UPDATE"_s, u"PUT"_s, u"/subject/update/"_s + id, payload, id),
                              u"Edit subject · "_s + name);
        // The task runs on by itself after this slot returns. The dialog stays open meanwhile, and
        // write() marks it busy and closes it on success.
        QCoro::connect(write(d, m_subjectDialog, u"Could not save subject."_s, kTouchesSubjects), this, [] {});
    });
    connect(m_allocationDialog, &AllocationDialog::submitted, this, [this](const QJsonObject &payload) {
        // "Allocation · Basic Science · JSS1 B · ada.obi@school.ng"
        const QString words =
            QStringList{u"Allocation"_s, payload.value("subjectName"_L1).toString(),
                        m_allocationDialog->classChoice()->currentText(), payload.value("teacherEmail"_L1).toString()}
                .join(QStringLiteral(" · "));
        QCoro::connect(
            write(describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/subject-class/create"_s, payload), words),
                  m_allocationDialog, u"Could not assign subject to class."_s, kTouchesAllocations),
            this, [] {});
    });
    connect(m_importDialog, &SubjectImportDialog::submitted, this, [this](const QJsonObject &payload) {
        // Counted for the description only: one entry reads "Import 1 subject", twelve read
        // "Import 12 subjects".
        const qsizetype n = payload.value("subjects"_L1).toArray().size();
        QCoro::connect(write(describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/subject/bulk"_s, payload),
                                         n == 1 ? u"Import 1 subject"_s : u"Import %1 subjects"_s.arg(n)),
                             m_importDialog, u"Bulk import failed."_s, kTouchesSubjects),
                       this, [] {});
    });
}

const QList<Subject> &SubjectsScreen::subjects() const
{
    return m_subjectModel->subjects();
}

const QList<SubjectClass> &SubjectsScreen::allocations() const
{
    return m_allocationModel->allocations();
}

// Mine leaves the switch and takes the return at the end, so the function has a result on every
// path, while the switch without a default still lets the compiler report a View value that is not
// handled.
QPushButton *SubjectsScreen::viewButton(View view) const
{
    switch (view) {
    case View::Curriculum:
        return m_curriculumButton;
    case View::Allocations:
        return m_allocationsButton;
    case View::Mine:
        break;
    }
    return m_mineButton;
}

// Reads nothing from the service: all three lists are loaded together, so switching only changes
// what is shown.
void SubjectsScreen::setView(View view)
{
    m_view = view;
    showState();
}

// The lists with the writes kept on this computer laid over them, whether the service or the
// offline copy answered: a reload from the offline copy never hides what the user did.
void SubjectsScreen::layQueued(bool answered)
{
    // Without a queue the list is empty, nothing counts as waiting, and the answers are shown as
    // they came.
    const QList<QueuedMutation> queue = m_context.queue ? m_context.queue->mutations() : QList<QueuedMutation>();
    const bool waiting = std::any_of(queue.cbegin(), queue.cend(), [](const QueuedMutation &m) {
        return subjects::changesSubjects(m) || subjects::changesAllocations(m);
    });
    // Skips the work when no new answer came, no write waits and none was shown last time. The
    // last condition matters when a queue empties: the change that sends the final write finds
    // nothing waiting, yet m_showsQueued is still true, so one more pass takes its mark away. The
    // change after that returns here.
    if (!answered && !waiting && !m_showsQueued)
        return;
    m_showsQueued = waiting;
    if (!waiting) {
        // Both branches start from the stored answers and not from the model's present rows, so a
        // write laid over the list once is not laid over it a second time.
        m_subjectModel->setSubjects(Subject::listFrom(m_subjectsAnswered));
        m_allocationModel->setAllocations(SubjectClass::listFrom(m_allocationsAnswered));
    } else {
        m_subjectModel->setSubjects(Subject::listFrom(subjects::subjectsWithQueued(m_subjectsAnswered, queue)));
        // subjects() already holds the list set just above, with its waiting additions, so an
        // allocation can be matched against a subject that is itself still waiting. Swapping the
        // two calls would match it against the previous list.
        m_allocationModel->setAllocations(SubjectClass::listFrom(
            subjects::allocationsWithQueued(m_allocationsAnswered, queue, subjects(), m_arms, m_sessions, m_terms)));
    }
    m_allocationDialog->setSubjects(subjects());
    // Comes after setAllocations(), because it picks the user's waiting allocations out of that
    // list.
    showOwn();
    showState();
}

// The user's own allocations, with those waiting to be made for their e-mail address first. A reload
// that brings the same allocations leaves the cards (and the focus on one) as they are.
void SubjectsScreen::showOwn()
{
    QList<SubjectClass> own;
    // Stays empty without a session or user. The loop below then takes no waiting allocation, so
    // one with no teacher address cannot pass for the user's own.
    const QString email = m_context.session && m_context.session->state().user
                              ? m_context.session->state().user->value("email"_L1).toString()
                              : QString();
    // A waiting allocation carries the e-mail address it was made with in the teacher field, so
    // that is what is compared, without regard to case. None is added while the own list is
    // unavailable, as the notice stands in place of the cards.
    for (const SubjectClass &a : allocations())
        if (a.queuedCreate && !m_ownUnavailable && !email.isEmpty() &&
            a.teacher.compare(email, Qt::CaseInsensitive) == 0)
            own.append(a);
    own.append(m_ownAnswered);
    // Compares every field, the waiting mark included, so a write that goes from waiting to
    // refused still rebuilds the cards.
    if (own == m_own)
        return;
    m_own = own;
    fillOwnCards();
}

void SubjectsScreen::showCounts()
{
    // A list that holds records still to be made on the service says how many.
    const auto adding = [](const auto &list) {
        // Generic because subjects and allocations are different types that both have
        // queuedCreate. Two such records give " · 2 waiting to be added", and none gives an empty
        // string that leaves the sentence as it was.
        const qsizetype n =
            std::count_if(list.cbegin(), list.cend(), [](const auto &record) { return record.queuedCreate; });
        return n > 0 ? QStringLiteral(" · %1 waiting to be added").arg(n) : QString();
    };
    // The labels count whole lists, waiting additions included, whatever the search hides. Only
    // the counter below tells the two apart: a search matching 3 of 40 reads "Showing 3 of 40
    // Subjects".
    m_curriculumButton->setText(QStringLiteral("Curriculum Directory (%1)").arg(subjects().size()));
    m_allocationsButton->setText(QStringLiteral("Teacher Allocations (%1)").arg(allocations().size()));
    m_mineButton->setText(QStringLiteral("My Teaching Subjects (%1)").arg(m_own.size()));
    if (m_counter)
        m_counter->setText(
            QStringLiteral("Showing %1 of %2 Subjects").arg(m_subjectModel->matchingCount()).arg(subjects().size()) +
            (m_subjectsPartial ? u" (the list could not be read to its end)"_s : QString()) + adding(subjects()));
    if (m_allocationHeading)
        m_allocationHeading->setText(QStringLiteral("Allocated Subject Teachers (%1)").arg(allocations().size()) +
                                     adding(allocations()));
}

// Derives what is visible from the members and changes none of the loaded data, so it can be
// called after any change and as often as needed. Code that sets m_view, m_loading or an error
// relies on a call to this afterwards.
void SubjectsScreen::showState()
{
    m_loadingState->setVisible(m_loading);
    m_views->setVisible(!m_loading);
    m_views->setCurrentIndex(int(m_view));
    m_curriculumButton->setChecked(m_view == View::Curriculum);
    m_allocationsButton->setChecked(m_view == View::Allocations);
    m_mineButton->setChecked(m_view == View::Mine);
    m_subjectStack->setCurrentIndex(subjects().isEmpty() ? 0 : 1);
    m_allocationStack->setCurrentIndex(allocations().isEmpty() ? 0 : 1);
    m_mineStack->setCurrentIndex(m_own.isEmpty() ? 0 : 1);
    m_mineStack->setVisible(!m_ownUnavailable);
    m_mineNotice->setText(kMineNotOnThisComputer);
    m_mineNotice->setVisible(m_ownUnavailable);
    // The pager counts the matches of the search here, but all allocations below, because that
    // list has no search.
    m_subjectPages->setState(m_subjectModel->page(), m_subjectModel->matchingCount(), 10);
    m_allocationPages->setState(m_allocationModel->page(), int(allocations().size()), 10);
    // One banner serves both lists, and the subjects' error takes precedence when both failed.
    QString error = m_subjectError.isEmpty() ? m_allocationError : m_subjectError;
    m_error->setMessage(error);
    showCounts();
    // Takes up a subject asked for during a load. showSubject() empties the pending id before it
    // comes back here, so the nested call stops at this test.
    if (!m_pendingSubject.isEmpty() && !m_loading)
        showSubject(m_pendingSubject);
}

// Makes the table exactly as tall as its current page. Ten rows give the header's height plus 10 *
// 48 = 480, twice the frame width and 2 pixels to spare. It must run again whenever the number of
// rows changes.
void SubjectsScreen::fitTable(QTableView *table)
{
    const int rows = table->model()->rowCount();
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 2 * table->frameWidth() +
                          2);
}

void SubjectsScreen::setSubjectActions(int row, const Subject &subject)
{
    // Created without a parent, since setIndexWidget() below hands the cell to the table, which
    // deletes it when it is replaced or the model is reset.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(6);
    QPushButton *edit = smallButton(u"Edit"_s, u"editSubject"_s, u"secondary"_s, cell);
    QPushButton *toggle = smallButton(subject.isActive() ? u"Deactivate"_s : u"Activate"_s, u"toggleSubject"_s,
                                      subject.isActive() ? u"danger"_s : u"secondary"_s, cell);
    layout->addWidget(edit);
    layout->addWidget(toggle);
    // The subject is captured by value. The model's records can be replaced by a reload, and a
    // pointer into them would not outlast that.
    connect(edit, &QPushButton::clicked, this, [this, subject] { openEdit(subject); });
    connect(toggle, &QPushButton::clicked, this, [this, subject] { toggleStatus(subject); });
    m_subjectTable->setIndexWidget(m_subjectModel->index(row, SubjectTableModel::ActionsColumn), cell);
    // Buttons made while the table is on screen take their style now, so that the column is sized
    // to them as they are drawn.
    cell->ensurePolished();
}

void SubjectsScreen::fillSubjectActions()
{
    m_subjectTable->setColumnHidden(SubjectTableModel::ActionsColumn, !m_mayWrite);
    // Runs over the rows of the current page only, as the model reports no others.
    for (int row = 0; row < m_subjectModel->rowCount(); ++row) {
        const Subject *s = m_subjectModel->subjectAt(row);
        // A subject that exists only on this computer has no id at the service to write to yet.
        if (m_mayWrite && !s->queuedCreate)
            setSubjectActions(row, *s);
        auto *status = new QLabel(s->status.toUpper());
        // The constructor's pass over all labels reached only those that existed then, so labels
        // made later have to set plain text themselves.
        status->setTextFormat(Qt::PlainText);
        status->setAlignment(Qt::AlignCenter);
        status->setProperty("badge", s->isActive() ? u"good"_s : u"bad"_s);
        auto *statusCell = new QWidget;
        auto *statusLayout = new QVBoxLayout(statusCell);
        statusLayout->setContentsMargins(6, 3, 6, 3);
        statusLayout->setSpacing(2);
        statusLayout->addStretch();
        statusLayout->addWidget(status, 0, Qt::AlignLeft);
        // A write of this computer waiting for the subject says so under its status.
        auto *mark = new WaitingMark(statusCell);
        mark->setMark(s->waitingMark);
        statusLayout->addWidget(mark, 0, Qt::AlignLeft);
        statusLayout->addStretch();
        m_subjectTable->setIndexWidget(m_subjectModel->index(row, SubjectTableModel::StatusColumn), statusCell);
    }
    // Done after the loop because the column's width comes from the buttons just placed in it.
    m_subjectTable->resizeColumnToContents(SubjectTableModel::ActionsColumn);
    fitTable(m_subjectTable);
    showState();
}

void SubjectsScreen::fillAllocationActions()
{
    QWidget *before = m_allocationTable; // Tab goes from the table to the rows' buttons, in row order
    for (int row = 0; row < m_allocationModel->rowCount(); ++row) {
        // A copy, since the button's handler keeps it beyond this loop and beyond the next change
        // of the model.
        const SubjectClass allocation = *m_allocationModel->allocationAt(row);
        auto *cell = new QWidget;
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(6, 4, 6, 4);
        // An allocation still to be made has no score sheet yet: the cell says what waits.
        if (allocation.queuedCreate) {
            auto *mark = new WaitingMark(cell);
            mark->setMark(allocation.waitingMark);
            layout->addWidget(mark);
            m_allocationTable->setIndexWidget(m_allocationModel->index(row, AllocationTableModel::SheetColumn), cell);
            // Such a row has no button, so it is left out of the Tab chain, and the next button
            // links to the last one before it.
            continue;
        }
        QPushButton *enter = smallButton(u"Enter Marks"_s, u"enterMarks"_s, u"primary"_s, cell);
        // Enter presses it as Space does; its name says whose sheet it opens.
        enter->setAutoDefault(true);
        // All the buttons show the same text, so the spoken name adds subject and class, as in
        // "Enter Marks: Basic Science JSS1 B".
        enter->setAccessibleName(u"Enter Marks: "_s + allocation.subjectName + u" "_s + allocation.classLabel());
        layout->addWidget(enter);
        connect(enter, &QPushButton::clicked, this, [this, allocation] { openScoreSheet(allocation); });
        m_allocationTable->setIndexWidget(m_allocationModel->index(row, AllocationTableModel::SheetColumn), cell);
        // Links the buttons one after another, starting from the table itself: table, first
        // button, second button and so on.
        QWidget::setTabOrder(before, enter);
        before = enter;
    }
    fitTable(m_allocationTable);
    showState();
}

void SubjectsScreen::fillOwnCards()
{
    // The cards are rebuilt from scratch, which loses the focus on one of them. showOwn()
    // therefore calls this only when the list differs.
    m_mineGrid->clear();
    for (const SubjectClass &a : std::as_const(m_own)) {
        auto *card = new AllocationCard(a, m_mineGrid);
        CardGrid::setCardKey(card, a.id);
        connect(card, &AllocationCard::openRequested, this, &SubjectsScreen::openScoreSheet);
        // The new card is already a child of the grid through its constructor, so a count of one
        // means it is the first.
        if (m_mineGrid->findChildren<AllocationCard *>(Qt::FindDirectChildrenOnly).size() == 1)
            if (auto *subject = card->findChild<QLabel *>(u"allocationSubject"_s))
                subject->setProperty("statusDump", u"mineFirstSubject"_s); // for end-to-end runs
        m_mineGrid->addCard(card);
    }
}

QList<AllocationCard *> SubjectsScreen::ownCards() const
{
    return m_mineGrid->findChildren<AllocationCard *>(Qt::FindDirectChildrenOnly);
}

// Looks through the cells of the given row, in the subject table first and then in the allocation
// table, and returns the first button with that object name. The row counts within the page shown,
// and the result is null when no cell holds such a button.
QPushButton *SubjectsScreen::rowButton(int row, const QString &objectName) const
{
    for (QTableView *table : {m_subjectTable, m_allocationTable}) {
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            if (QWidget *cell = table->indexWidget(table->model()->index(row, column)))
                if (auto *b = cell->findChild<QPushButton *>(objectName))
                    return b;
        }
    }
    return nullptr;
}

void SubjectsScreen::showAlert(const QString &message)
{
    // Opened with open() and not exec(), so the call returns at once and the coroutines that
    // report errors are not held inside a nested event loop. The box deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"subjectsAlert"_s);
    box->setTextFormat(Qt::PlainText);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SubjectsScreen::refresh()
{
    QCoro::connect(load(true), this, [] {});
}

QCoro::Task<void> SubjectsScreen::load(bool quiet)
{
    // The screen can be closed while the service is still answering. The QPointer turns null then,
    // and no member may be touched after a co_await before it has been tested.
    QPointer<SubjectsScreen> self(this);
    if (!quiet) {
        m_loading = true;
        showState();
    }
    // The four parts run at once; a failing one does not hold up the others.
    QCoro::connect(loadChoices(), this, [] {});
    QCoro::connect(loadOwn(++m_ownSeq), this, [] {});
    // A QCoro task starts running when it is called, so both reads are under way before the first
    // co_await. Waiting for them one after the other takes only as long as the slower one.
    QCoro::Task<void> subjectsTask = loadSubjects(++m_subjectSeq);
    QCoro::Task<void> allocationsTask = loadAllocations(++m_allocationSeq);
    co_await subjectsTask;
    co_await allocationsTask;
    if (!self)
        co_return;
    // Only the subjects and allocations are waited for. The choices and the user's own list may
    // arrive later and call showState() or layQueued() themselves.
    m_loading = false;
    busybutton::stop(m_refresh);
    showState();
    Q_EMIT loaded();
}

// Reads all pages of the subject list, then stores the answer and lays the queue over it. The
// caller raises m_subjectSeq and passes the new value, which marks this read as the latest.
QCoro::Task<void> SubjectsScreen::loadSubjects(int seq)
{
    QPointer<SubjectsScreen> self(this);
    const RequestOptions first = limitOf(200);
    const AllPages pages = co_await readAllPages(m_context.api, u"/subject"_s, first, dataList());
    // If a refresh starts while read 1 is under way, m_subjectSeq becomes 2 and the answer to read
    // 1 is dropped when it arrives, so an older list cannot replace a newer one. The pointer is
    // tested first because the counter is itself a member.
    if (!self || seq != m_subjectSeq)
        co_return;
    if (!pages.error) {
        m_subjectError.clear();
        m_subjectsPartial = !pages.complete;
        m_subjectsAnswered = pages.items;
    } else {
        // A failed read empties the stored answer instead of keeping the old list. Subjects
        // waiting to be added still appear, as layQueued() lays them over the empty one.
        m_subjectError = loadError(*pages.error, u"Failed to load curriculum data."_s);
        m_subjectsPartial = false;
        m_subjectsAnswered = {};
    }
    // Passing true forces a pass even when nothing waits, for otherwise the new answer would not
    // reach the models.
    layQueued(true);
}

QCoro::Task<void> SubjectsScreen::loadAllocations(int seq)
{
    QPointer<SubjectsScreen> self(this);
    const RequestOptions first = limitOf(200);
    const AllPages pages = co_await readAllPages(m_context.api, u"/subject-class/get"_s, first, dataList());
    if (!self || seq != m_allocationSeq)
        co_return;
    m_allocationError.clear();
    if (!pages.error)
        m_allocationsAnswered = SubjectClass::flatten(pages.items);
    else {
        // Status 404 is taken to mean that there are no allocations yet, so the empty state
        // appears without an error in the banner.
        if (pages.error->status() != 404)
            m_allocationError = loadError(*pages.error, u"Failed to load curriculum data."_s);
        m_allocationsAnswered = {};
    }
    layQueued(true);
}

QCoro::Task<void> SubjectsScreen::loadOwn(int seq)
{
    QPointer<SubjectsScreen> self(this);
    // A copy of the user, so the id read from it does not depend on what the session does during
    // the wait.
    const std::optional<QJsonObject> user =
        m_context.session ? m_context.session->state().user : std::optional<QJsonObject>();
    const QString userId = user ? user->value("_id"_L1).toString() : QString();
    // The result is gathered in locals and moved to the members after the wait, so a read that has
    // been overtaken leaves the members untouched.
    QList<SubjectClass> own;
    bool unavailable = false;
    // Without a user id nothing is asked, because the list could not be narrowed to one teacher.
    // The view then shows its empty state and not the notice.
    if (!userId.isEmpty()) {
        RequestOptions options;
        options.params = {{u"teacher"_s, userId}, {u"limit"_s, u"200"_s}};
        const AllPages pages = co_await readAllPages(m_context.api, u"/subject-class/get"_s, options, dataList());
        if (!self || seq != m_ownSeq)
            co_return;
        if (!pages.error) {
            // The school's whole allocation list cached under another request is not this user's own.
            if (pages.offlineApproximate)
                unavailable = true;
            else
                own = SubjectClass::listFromGroups(pages.items);
        } else {
            // A network failure means the answer is unknown, which the notice tells the user,
            // where an empty list would say there are no assignments.
            unavailable = pages.error->isNetworkFailure();
        }
    }
    // Both members must be set before showOwn(), which reads the two of them to decide what
    // belongs on the cards.
    m_ownAnswered = own;
    m_ownUnavailable = unavailable;
    showOwn();
    // Needed even when the cards stay the same: showOwn() returns early then, and the notice may
    // still have to appear or go.
    showState();
}

// Fetches what the dialogs offer, one request after another, testing after each whether the screen
// still exists. A failed request for sections, sessions or terms leaves the earlier choices in
// place and the next request still runs.
QCoro::Task<void> SubjectsScreen::loadChoices()
{
    QPointer<SubjectsScreen> self(this);
    const ApiResult sections = co_await m_context.api->get(u"/section"_s, limitOf(100));
    if (!self)
        co_return;
    if (sections) {
        m_sections = SchoolSection::listFrom(json::member(sections.response().data, u"sections"_s));
        QStringList names;
        for (const SchoolSection &s : std::as_const(m_sections))
            names.append(s.name);
        m_subjectDialog->setSections(names);
        // value(0) gives an empty string when there are no sections, where first() would not be
        // allowed on an empty list.
        m_importDialog->setFirstSection(names.value(0));
    }
    const ApiResult sessions = co_await m_context.api->get(u"/session"_s, limitOf(100));
    if (!self)
        co_return;
    if (sessions) {
        m_sessions = AcademicSession::listFrom(json::member(sessions.response().data, u"sessions"_s));
        m_allocationDialog->setSessions(m_sessions);
    }
    const ApiResult terms = co_await m_context.api->get(u"/term"_s, limitOf(100));
    if (!self)
        co_return;
    if (terms) {
        m_terms = AcademicTerm::listFrom(json::member(terms.response().data, u"terms"_s));
        m_allocationDialog->setTerms(m_terms);
    }
    const ApiResult arms = co_await m_context.api->get(u"/class"_s, limitOf(200));
    if (!self)
        co_return;
    // Emptied before the answer is examined, so the arms, unlike the choices above, do not keep
    // their earlier content after a failed request. It also keeps a refresh from appending the
    // same arms twice.
    m_arms = QJsonArray();
    if (arms)
        for (const QJsonValue &g : json::member(arms.response().data, u"data"_s).toArray())
            for (const QJsonValue &c : g.toObject().value("classes"_L1).toArray())
                m_arms.append(c);
    m_allocationDialog->setArms(m_arms);
    // Waiting allocations name their session, term and arm from these.
    layQueued(false);
}

void SubjectsScreen::openAdd()
{
    m_subjectDialog->openForAdd();
}

void SubjectsScreen::openEdit(const Subject &subject)
{
    m_subjectDialog->openForEdit(subject);
}

void SubjectsScreen::openAssign()
{
    // A new allocation is for the school's current period unless the user picks another.
    m_allocationDialog->periods()->chooseCurrent();
    m_allocationDialog->open();
}

void SubjectsScreen::openImport()
{
    m_importDialog->open();
}

void SubjectsScreen::exportSubjects()
{
    // The file lists the curriculum the service holds, not subjects still waiting to be added.
    QList<Subject> held;
    // subjects() is the whole list, so the search typed on screen does not narrow the file.
    std::copy_if(subjects().cbegin(), subjects().cend(), std::back_inserter(held),
                 [](const Subject &s) { return !s.queuedCreate; });
    const auto outcome =
        exportWorkbook(subjects::exportRows(held), u"Curriculum"_s, u"Korvex_School_Subjects.xlsx"_s, this);
    // Other outcomes pass without a message; only a failed save has an error text to show.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        showAlert(outcome.error);
}

void SubjectsScreen::toggleStatus(const Subject &subject)
{
    // Both directions use the same path, and the status in the query decides. An active subject s1
    // is sent as PATCH /subject/s1/deactivate?status=inactive, an inactive one with status=active.
    const QString next = subject.isActive() ? u"inactive"_s : u"active"_s;
    QCoro::connect(
        write(describedAs(
                  descriptor(u"UPDATE"_s, u"PATCH"_s, u"/subject/"_s + subject.id + u"/deactivate?status="_s + next,
                             QJsonObject(), subject.id),
                  (subject.isActive() ? u"Deactivate subject · "_s : u"Activate subject · "_s) + subject.subjectName),
              nullptr, u"Could not update subject status."_s, kTouchesSubjects),
        this, [] {});
}

// Runs one write from start to end: marks the dialog busy, waits for the queue, then either
// reports the error or closes the dialog and reloads the lists touched. The parameters are taken
// by value because the coroutine outlives the slot that called it, and references to its
// temporaries would dangle after the first wait.
QCoro::Task<void> SubjectsScreen::write(MutationDescriptor d, QPointer<QWidget> dialog, QString fallback, int touches)
{
    QPointer<SubjectsScreen> self(this);
    // At most one of the two casts succeeds for the dialogs used here, and both give null for a
    // write without a dialog, such as a status switch. The dialogs are children of this screen, so
    // the test of self after the wait covers these plain pointers too.
    auto *form = qobject_cast<FormModal *>(dialog.data());
    auto *import = qobject_cast<SubjectImportDialog *>(dialog.data());
    if (form)
        form->setBusy(true);
    if (import)
        import->setBusy(true);
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (form)
        form->setBusy(false);
    if (import)
        import->setBusy(false);
    if (dialog == m_subjectDialog)
        m_subjectDialog->refreshSubmitText();
    if (!result) {
        // Shown where the user is working: in the form or import dialog, which keeps its input for
        // another try, or in an alert when there is no dialog.
        const QString message = errorText(result.error(), fallback);
        if (form)
            form->setError(message);
        else if (import)
            import->setError(message);
        else
            showAlert(message);
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (form) {
        // The input is cleared only here, after the write went through, so that a refused one does
        // not cost the user what was typed.
        form->close();
        form->clearAfterSave();
    }
    if (import) {
        import->close();
        import->clearRows();
    }
    if (touches == kTouchesSubjects) {
        co_await loadSubjects(++m_subjectSeq);
    } else {
        // A new allocation may be the user's own, so that list is read again too. It is not waited
        // for, and writeFinished can come before its answer.
        QCoro::connect(loadOwn(++m_ownSeq), this, [] {});
        co_await loadAllocations(++m_allocationSeq);
    }
    // Tested again because the reload above was another wait during which the screen may have been
    // closed.
    if (!self)
        co_return;
    // Sent after the reload, so a receiver finds the touched list already read again.
    Q_EMIT writeFinished(true);
}

void SubjectsScreen::openScoreSheet(const SubjectClass &allocation)
{
    TabStore *tabs = m_context.tabs;
    if (!tabs)
        return;
    // An open results tab showing another sheet (or the overview) makes way for this allocation's.
    if (const Tab *open = tabs->tab(u"results"_s);
        open && ResultsScreen::subjectClassIdOf(open->params) != allocation.id)
        tabs->closeTab(u"results"_s);
    // The id in the parameters tells the results tab which sheet to show, and it is what the check
    // above compares when the next sheet is opened.
    tabs->openTab(u"results"_s, {allocation.sheetTitle(), QJsonObject{{u"subjectClassId"_s, allocation.id}}});
}

} // namespace korvex
