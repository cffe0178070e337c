/*
 * Runs the school expenses page: it reads the ledger, lays queued writes over it and shows the
 * result as cards, a filtered table, dialogs, a print and a workbook. load keeps the service's
 * answer in m_answered, showExpenses rebuilds the records from that answer and the queue, and the
 * model's reset refreshes the list state and the pager. Dialogs send their writes through save or
 * decide, which share m_busy so that one runs at a time, and a successful write reloads the
 * ledger. The coroutines test after each wait that the screen still exists.
 */
#include "ExpensesScreen.h"
#include "screens/finance-common/FinanceJson.h"

#include "ExpenseDetailsDialog.h"
#include "ExpenseFormDialog.h"
#include "ExpenseLedgerPrint.h"
#include "ExpenseModel.h"
#include "kit/ChoiceBar.h"
#include "kit/SearchField.h"
#include "kit/StatCard.h"
#include "screens/finance-common/FinanceTable.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "data/Paging.h"
#include "data/RoleRules.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/PrintHost.h"
#include "kit/SchoolName.h"
#include "kit/Workbook.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// The position in this list is also the button's id in m_statusGroup, and the words are compared
// with Expense::status, so both order and spelling matter.
const QStringList kStatuses = {u"all"_s, u"approved"_s, u"pending"_s, u"rejected"_s};

// Gives pairs of id and label in the order of the answer; a value that is not an array gives an
// empty list.
QList<QPair<QString, QString>> choicesOf(const QJsonValue &list, const QString &labelKey)
{
    QList<QPair<QString, QString>> out;
    for (const QJsonValue &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        out.append({finance::textOf(o.value(u"_id"_s)), finance::textOf(o.value(labelKey))});
    }
    return out;
}

MutationDescriptor expenseWrite(const QString &method, const QString &path, const QJsonObject &payload,
                                const QString &operation, const QString &id = {})
{
    // An empty id becomes no id at all, which is how a new expense is described.
    return makeWrite(u"expenses"_s, operation, method, path, payload,
                     id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

// "Expense · Diesel for generator · ₦85,000.50", as the pending changes name a recorded expense.
QString expenseWords(const QString &lead, const QJsonObject &form)
{
    QStringList words{lead, form.value(u"reason"_s).toString().trimmed()};
    if (const std::optional<Kobo> amount = koboFromJson(form.value(u"amountSpent"_s)))
        words.append(formatNairaKobo(*amount));
    // Drops an empty reason so that the join leaves no bare separator; without a readable amount
    // either, just the lead remains.
    words.removeAll(QString());
    return words.join(u" · "_s);
}

} // namespace

void ExpensesScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"expenses"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new ExpensesScreen(context, parent); });
}

// Widgets come first, then rights, connections and a first drawing, because showList and
// showTotals write into cards, pager and table that must exist by then. The loads start after
// that.
ExpensesScreen::ExpensesScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ExpenseModel(this))
{
    setObjectName(u"expensesScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    buildHeader();
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(buildCards());
    frame->addWidget(buildFilters());
    frame->addWidget(buildTable());
    frame->addStretch();
    m_recordDialog = new ExpenseFormDialog(this, ExpenseFormDialog::Mode::Record);
    m_editDialog = new ExpenseFormDialog(this, ExpenseFormDialog::Mode::Edit);
    m_detailsDialog = new ExpenseDetailsDialog(this);
    // Without a signed-in profile (a screen built on its own) nothing is held back.
    if (m_context.session && m_context.session->state().user) {
        const QJsonObject &user = *m_context.session->state().user;
        const bool mayWrite = roles::allows(user, roles::Action::WriteExpenses);
        // Writing and deciding are asked for separately, so a user can hold one right without the
        // other.
        m_detailsDialog->setRights(mayWrite, roles::allows(user, roles::Action::DecideExpenses));
        m_new->setVisible(mayWrite);
    }
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_recordDialog, m_editDialog}, [this](const QString &m) { alert(m); });
    connectDialogs();
    finance::plainLabelsUnder(this);
    finance::plainLabelsUnder(m_recordDialog);
    finance::plainLabelsUnder(m_editDialog);
    if (m_context.school)
        connect(m_context.school, &SchoolStore::changed, this, &ExpensesScreen::showTotals);
    // Neither applyFilter nor showExpenses calls showList; the list state and the pager follow the
    // model's reset signal.
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExpensesScreen::showList);
    showList();
    showTotals();
    // A write kept on this computer shows in the ledger at once, and goes from it when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, &ExpensesScreen::showExpenses);
    // The two loads may finish in either order. showExpenses does nothing while m_loading is set,
    // and both loads call it when they run to their end, so the later one draws the complete
    // picture.
    QCoro::connect(load(false), this, [] {});
    QCoro::connect(loadLookups(), this, [] {});
    // The reload is a silent one, so it does not put the list back into its loading state.
    ScreenFreshness::watch(this, m_context, {u"/expenses"_s, u"/session"_s, u"/term"_s},
                           [this](ScreenFreshness::Reason) { reload(); });
}

void ExpensesScreen::buildHeader()
{
    m_header = new PageHeader(
        u"banknote"_s, u"School Expenses"_s,
        u"Monitor operational expenditure, maintenance funds, and administrative disbursements."_s, this);
    using Kind = PageAction::Kind;
    m_export = m_header->addAction({Kind::Secondary, u"download"_s, u"Export Excel"_s, u"exportLedger"_s});
    m_print = m_header->addAction({Kind::Secondary, u"printer"_s, u"Print Ledger"_s, u"printLedger"_s});
    m_new = m_header->addAction({Kind::Primary, u"plus"_s, u"New Expense"_s, u"newExpense"_s});
    connect(m_print, &QPushButton::clicked, this, &ExpensesScreen::printLedger);
    connect(m_export, &QPushButton::clicked, this, &ExpensesScreen::exportLedger);
    connect(m_new, &QPushButton::clicked, this, &ExpensesScreen::openRecordDialog);
}

namespace {

// The four cards side by side while their figures fit, else in two rows of two: a sum shown with
// its kobo ("₦4,450,750.50") is wide, and a figure is never cut to fit.
class CardRow : public QWidget {
public:
    explicit CardRow(QWidget *parent) : QWidget(parent), m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(16);
        // The row's own minimum is that of two columns, so that a narrow page shrinks it.
        m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    }
    void add(QWidget *card)
    {
        m_cards.append(card);
        // A figure that grows (a replayed expense brings kobo) asks the row to place the cards again.
        card->installEventFilter(this);
        // Makes place run in full for the new card. Without it, a fourth card added while the row
        // stands at two columns would not enter the grid, since the column count stays the same.
        m_columns = 0;
        place();
    }
    // Pairs neighbouring cards and takes the wider pair. Minimum widths of 200, 180, 220 and 150
    // with a spacing of 16 give 396 and 386, so the hint is 396 wide.
    QSize minimumSizeHint() const override
    {
        int widest = 0;
        for (qsizetype i = 0; i + 1 < m_cards.size(); i += 2)
            widest = std::max(widest, m_cards.at(i)->minimumSizeHint().width() +
                                          m_cards.at(i + 1)->minimumSizeHint().width() + m_grid->spacing());
        return {widest, m_grid->minimumSize().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter just listens: the event is passed on to the base class and still reaches the
        // card.
        if (event->type() == QEvent::LayoutRequest)
            place();
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        // The width needed for one row. Four cards of 200 with a spacing of 16 need 3 × 16 + 800 =
        // 848, so a row 840 wide goes to two columns while one 848 wide keeps four.
        int oneRow = m_grid->spacing() * int(std::max<qsizetype>(0, m_cards.size() - 1));
        for (QWidget *card : std::as_const(m_cards))
            oneRow += card->minimumSizeHint().width();
        const int columns = m_cards.size() > 2 && oneRow > width() ? 2 : int(m_cards.size());
        // Moving cards can bring further layout requests and resizes, which call place again; an
        // unchanged column count ends that round here.
        if (columns == m_columns || columns == 0)
            return;
        m_columns = columns;
        // removeWidget takes a card out of the grid but leaves it a child of the row, so it can be
        // added again at its new place.
        for (QWidget *card : std::as_const(m_cards))
            m_grid->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards.at(i), i / columns, i % columns);
        // Goes over as many columns as there are cards, so that columns 2 and 3 lose their stretch
        // when four columns become two. Left with it, the empty columns would still claim a share
        // of the width.
        for (int c = 0; c < m_cards.size(); ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
        updateGeometry();
    }

    QGridLayout *m_grid;
    QList<QWidget *> m_cards;
    // The column count of the current placement, which place compares against; 0 means the cards
    // must be placed afresh.
    int m_columns = 0;
};

} // namespace

QWidget *ExpensesScreen::buildCards()
{
    auto *row = new CardRow(this);
    m_recorded = new StatCard(u"Total Recorded"_s, u"banknote"_s, row);
    m_approved = new StatCard(u"Approved Outflow"_s, u"circle-check"_s, row);
    m_pending = new StatCard(u"Pending Approvals"_s, u"clock"_s, row);
    m_period = new StatCard(u"Active Period"_s, u"calendar"_s, row);
    // The order here is the order on the page: in two rows, the recorded and approved sums stand
    // above the pending sum and the period.
    for (StatCard *c : {m_recorded, m_approved, m_pending, m_period})
        row->add(c);
    return row;
}

QWidget *ExpensesScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    m_search = makeSearchField(u"expenseSearch"_s, u"Search by expense reason, requester or notes..."_s, bar);
    layout->addWidget(m_search, 1);
    m_statusGroup = new QButtonGroup(this);
    m_statusGroup->setExclusive(true);
    for (int i = 0; i < kStatuses.size(); ++i) {
        const QString s = kStatuses.at(i);
        auto *b = new QPushButton(s.left(1).toUpper() + s.mid(1), bar);
        b->setObjectName(u"expenseStatus_"_s + s);
        b->setCheckable(true);
        b->setProperty("secondary", true);
        // The first status, "all", starts checked, matching the default of expenses::Filter.
        b->setChecked(i == 0);
        m_statusGroup->addButton(b, i);
        layout->addWidget(b);
    }
    choicebar::join(m_statusGroup->buttons());
    m_section = new QComboBox(bar);
    m_section->setObjectName(u"expenseSectionFilter"_s);
    m_section->setMinimumWidth(180);
    // Entries carry the filter value as their data, so applyFilter reads that and not the visible
    // text, which differs for this entry.
    m_section->addItem(u"All Sections"_s, expenses::kAllSections);
    layout->addWidget(m_section);
    connect(m_search, &QLineEdit::textChanged, this, &ExpensesScreen::applyFilter);
    // idClicked follows a user's click, not a change made in code. The combo box signal below
    // fires for both, which is why loadLookups blocks it while refilling the list.
    connect(m_statusGroup, &QButtonGroup::idClicked, this, &ExpensesScreen::applyFilter);
    connect(m_section, &QComboBox::currentIndexChanged, this, &ExpensesScreen::applyFilter);
    return bar;
}

QWidget *ExpensesScreen::buildTable()
{
    QVBoxLayout *layout = nullptr;
    auto *page = listCard(this, &layout);
    QVBoxLayout *contentLayout = nullptr;
    QWidget *content = listContent(page, &contentLayout);
    m_table = new FinanceTableView(content);
    m_table->setObjectName(u"expenseTable"_s);
    m_table->setModel(m_model);
    auto *h = m_table->horizontalHeader();
    h->resizeSection(ExpenseModel::DateColumn, 95);
    h->resizeSection(ExpenseModel::DetailsColumn, 230);
    h->resizeSection(ExpenseModel::SectionTermColumn, 150);
    h->resizeSection(ExpenseModel::AmountColumn, 110);
    h->resizeSection(ExpenseModel::StatusColumn, 115);
    h->resizeSection(ExpenseModel::DecidedByColumn, 150);
    // On a narrow window who decided, then the section and term, give way (the record shows both):
    // the date, the expense, its amount, its status and its actions stay in view.
    m_table->setColumnsThatGiveWay({ExpenseModel::DecidedByColumn, ExpenseModel::SectionTermColumn});
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    contentLayout->addWidget(m_table);
    contentLayout->addWidget(m_pages);
    m_states =
        new ListStateStack(u"Loading expense records…"_s, u"No expense records found"_s,
                           u"Adjust your filter or click \"New Expense\" to record expenditure."_s, content, page);
    layout->addWidget(m_states);
    connect(m_pages, &Pagination::pageSizeChanged, m_model, &ExpenseModel::setPageSize);
    connect(m_pages, &Pagination::pageChanged, m_model, &ExpenseModel::setPage);
    connect(m_table, &FinanceTableView::actionRequested, this, [this](int row, int) {
        if (const Expense *e = m_model->expenseAt(row))
            openEditDialog(*e);
    });
    // An expense recorded on this computer offers no edit; its details say why.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const Expense *e = m_model->expenseAt(index.row());
        // The actions cell belongs to actionRequested above, and opening the details from it too
        // would bring up two dialogs for one click. A queued expense is the exception, because
        // openEditDialog turns it away.
        if (index.column() != ExpenseModel::ActionsColumn || (e && e->queuedCreate))
            openDetails(index.row());
    });
    // activated also covers the keyboard, such as Enter on a row, so the details can be reached
    // without a mouse.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) { openDetails(index.row()); });
    return page;
}

// Searches the full list and not the filtered one, so a decision is still described with reason
// and amount when the filter hides its expense. Without a match the lead stands alone.
QString ExpensesScreen::wordsFor(const QString &lead, const QString &id) const
{
    for (const Expense &e : m_model->expenses())
        if (e.id == id)
            return QStringList{lead, e.reason, formatNairaKobo(e.amountSpent)}.join(u" · "_s);
    return lead;
}

void ExpensesScreen::connectDialogs()
{
    // A new expense has no id yet, so the signal's first argument is ignored and expenseWrite is
    // called without one.
    connect(m_recordDialog, &ExpenseFormDialog::submitted, this, [this](const QString &, const QJsonObject &form) {
        QCoro::connect(save(describedAs(expenseWrite(u"POST"_s, u"/expenses"_s, form, u"CREATE"_s),
                                        expenseWords(u"Expense"_s, form)),
                            m_recordDialog, u"Could not record expense."_s),
                       this, [] {});
    });
    // The words are built from the submitted form, so the pending change is named by the new
    // reason and amount, not the stored ones.
    connect(m_editDialog, &ExpenseFormDialog::submitted, this, [this](const QString &id, const QJsonObject &form) {
        QCoro::connect(save(describedAs(expenseWrite(u"PUT"_s, u"/expenses/"_s + id, form, u"UPDATE"_s, id),
                                        expenseWords(u"Edit expense"_s, form)),
                            m_editDialog, u"Could not update expense."_s),
                       this, [] {});
    });
    connect(m_detailsDialog, &ExpenseDetailsDialog::editRequested, this, [this](const Expense &e) {
        // The details close before the form opens, so that the two do not stack.
        m_detailsDialog->close();
        openEditDialog(e);
    });
    connect(m_detailsDialog, &ExpenseDetailsDialog::approveRequested, this,
            [this](const QString &id, const QString &note) {
                QJsonObject body;
                // A note is optional for an approval. An empty one is left out of the body, so
                // withQueued keeps the note the row already has.
                if (!note.isEmpty())
                    body.insert(u"note"_s, note);
                QCoro::connect(
                    decide(describedAs(expenseWrite(u"PATCH"_s, u"/expenses/approve/"_s + id, body, u"UPDATE"_s, id),
                                       wordsFor(u"Approve expense"_s, id)),
                           u"Could not approve expense."_s),
                    this, [] {});
            });
    connect(m_detailsDialog, &ExpenseDetailsDialog::rejectRequested, this,
            [this](const QString &id, const QString &note) {
                // Unlike an approval, a rejection without a note stops here and nothing is sent.
                if (note.isEmpty()) {
                    alert(u"A rejection note is required."_s);
                    return;
                }
                QCoro::connect(decide(describedAs(expenseWrite(u"PATCH"_s, u"/expenses/reject/"_s + id,
                                                               QJsonObject{{u"note"_s, note}}, u"UPDATE"_s, id),
                                                  wordsFor(u"Reject expense"_s, id)),
                                      u"Could not reject expense."_s),
                               this, [] {});
            });
}

QString ExpensesScreen::loadError() const
{
    return m_error->message();
}

// Sums all loaded expenses whatever the filter, so the cards hold still while the user searches.
// The printed ledger sums the filtered rows instead.
expenses::Totals ExpensesScreen::totals() const
{
    return expenses::totalsOf(m_model->expenses());
}

QPushButton *ExpensesScreen::statusButton(const QString &status) const
{
    // A status outside kStatuses gives -1 and so a null button, which the caller has to expect.
    const int id = int(kStatuses.indexOf(status));
    return id < 0 ? nullptr : qobject_cast<QPushButton *>(m_statusGroup->button(id));
}

void ExpensesScreen::applyFilter()
{
    expenses::Filter f;
    f.search = m_search->text();
    // checkedId is -1 when no button is checked; that is read as "all" and not used as an index.
    const int status = m_statusGroup->checkedId();
    f.status = status < 0 ? expenses::kAllStatuses : kStatuses.at(status);
    f.section = m_section->currentData().toString();
    // Empty text would match just the expenses without a section, so a combo box without a current
    // entry is taken as no section filter.
    if (f.section.isEmpty())
        f.section = expenses::kAllSections;
    m_model->setFilter(f);
}

void ExpensesScreen::showList()
{
    // matchCount covers the filtered rows, so a search without hits counts as empty just as an
    // empty ledger does.
    m_states->setStateFor(m_loading, m_model->matchCount() == 0);
    m_pages->setState(m_model->page(), m_model->matchCount(), m_model->pageSize());
    m_table->updateGeometry();
}

void ExpensesScreen::showTotals()
{
    const expenses::Totals t = totals();
    // At most one note is shown, and a copy saved on this computer goes before an incomplete read.
    QString cover;
    if (m_fromDevice)
        cover = u" (saved on this computer)"_s;
    else if (!m_complete)
        cover = u" (not every page could be read)"_s;
    // The figures count the writes waiting on this computer as they will be once sent, and say so.
    const auto waiting = [](int n) { return n > 0 ? u", %1 waiting to sync"_s.arg(n) : QString(); };
    m_recorded->setFigure(formatNairaKobo(t.recorded));
    // With 12 expenses from a saved copy and 2 writes waiting, the foot reads "12 expense entries
    // (saved on this computer), 2 waiting to sync".
    m_recorded->setFoot(u"%1 expense entries"_s.arg(t.count) + cover + waiting(t.waiting));
    m_approved->setFigure(formatNairaKobo(t.approved));
    m_approved->setFoot(u"Disbursed and accounted for"_s + waiting(t.approvedWaiting));
    m_pending->setFigure(formatNairaKobo(t.pending));
    m_pending->setFoot(u"%1 requisition pending"_s.arg(t.pendingCount) + waiting(t.pendingWaiting));
    QString session, term;
    if (m_context.school) {
        session = m_context.school->state().currentSession.value_or(QString());
        term = m_context.school->state().currentTerm.value_or(QString());
    }
    // Without a school store, or while it knows no period, the card shows a dash and "No active
    // term".
    m_period->setFigure(session.isEmpty() ? u"—"_s : session);
    m_period->setFoot(term.isEmpty() ? u"No active term"_s : term);
}

void ExpensesScreen::alert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"expensesAlert"_s);
    // Messages can carry text from the service, and plain text keeps any markup in it from being
    // rendered.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open returns at once, so the caller goes on while the box is up; WA_DeleteOnClose frees the
    // box afterwards.
    box->open();
}

void ExpensesScreen::reload()
{
    QCoro::connect(load(true), this, [] {});
}

QCoro::Task<void> ExpensesScreen::load(bool silent)
{
    // Turns null if the screen is destroyed during the wait. It must be tested before m_guard,
    // which is a member of the screen.
    QPointer<ExpensesScreen> self(this);
    // Each call takes a new ticket. When a second load starts while the first is waiting, the
    // first finds its ticket outdated and leaves without a change, so an older answer cannot
    // replace a newer one.
    const quint64 ticket = m_guard.next();
    if (!silent) {
        m_loading = true;
        m_error->clear();
        showList();
    }
    PageShape shape;
    shape.listKey = u"expenses"_s;
    const AllPages pages = co_await readAllPages(m_context.api, u"/expenses"_s, limitOf(200), shape);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    m_answered = {};
    if (pages.error) {
        if (!silent) {
            // The service's own words come first, then the error's general message, then the fixed
            // text below.
            QString message = pages.error->serviceMessage();
            if (message.isEmpty())
                message = pages.error->message;
            m_error->setMessage(message.isEmpty() ? u"Failed to load expenses."_s : message);
        }
    } else {
        m_answered = pages.items;
    }
    m_fromDevice = !pages.error && pages.fromOfflineCache;
    m_complete = pages.error || pages.complete;
    // Cleared by a silent load too, since that load may have outdated the one that set the flag.
    // It must happen before showExpenses, which returns at once while the flag is set.
    m_loading = false;
    showExpenses();
    Q_EMIT loaded();
}

void ExpensesScreen::showExpenses()
{
    // A queue change during a visible load is not lost, because load calls this function again at
    // its end.
    if (m_loading)
        return;
    // Stays empty without a signed-in profile, and withQueued then adds no requester to a new
    // expense.
    QJsonObject user;
    if (m_context.session && m_context.session->state().user) {
        const QJsonObject &me = *m_context.session->state().user;
        user = QJsonObject{{u"_id"_s, me.value(u"_id"_s)},
                           {u"firstName"_s, me.value(u"firstName"_s)},
                           {u"surname"_s, me.value(u"surname"_s)}};
    }
    // Starts from the service's answer each time and not from the records on show, so a write that
    // has left the queue also leaves the ledger, and none is laid over twice.
    const QJsonArray records = m_context.queue
                                   ? expenses::withQueued(m_answered, m_context.queue->mutations(), m_lookupNames, user)
                                   : m_answered;
    QList<Expense> list;
    for (const QJsonValue &v : records)
        list.append(Expense::fromJson(v.toObject()));
    m_model->setExpenses(std::move(list));
    // Follows setExpenses because the sums are taken from the model.
    showTotals();
}

QCoro::Task<void> ExpensesScreen::loadLookups()
{
    QPointer<ExpensesScreen> self(this);
    // The three requests are started before the first wait, so they run side by side. Their
    // answers are handled in a fixed order, and a failed one does not keep the others from being
    // used.
    auto sessions = m_context.api->get(u"/session"_s, limitOf(100));
    auto terms = m_context.api->get(u"/term"_s, limitOf(100));
    auto sections = m_context.api->get(u"/section"_s, limitOf(100));
    const ApiResult s = co_await sessions;
    if (!self)
        co_return;
    // Runs whether or not the sessions could be read, since the current period comes from the
    // school store.
    if (m_context.school) {
        for (ExpenseFormDialog *dialog : {m_recordDialog, m_editDialog})
            dialog->setCurrentPeriod(m_context.school->state().currentSession, m_context.school->state().currentTerm);
    }
    // An approximate answer is passed over like a failed one: neither the dialogs nor
    // m_lookupNames take anything from it.
    if (s && !isApproximateAnswer(s)) {
        const auto choices = choicesOf(json::member(s.response().data, u"sessions"_s), u"session"_s);
        // Sessions, terms and sections share this one map, so their ids must not repeat across the
        // three kinds.
        for (const auto &[id, name] : choices)
            m_lookupNames.insert(id, name);
        m_recordDialog->setSessions(choices);
        m_editDialog->setSessions(choices);
    }
    const ApiResult t = co_await terms;
    if (!self)
        co_return;
    if (t && !isApproximateAnswer(t)) {
        const QList<PeriodTerm> list = PeriodChoices::termsFrom(json::member(t.response().data, u"terms"_s));
        for (const PeriodTerm &term : list)
            m_lookupNames.insert(term.id, term.name);
        m_recordDialog->setTermList(list);
        m_editDialog->setTermList(list);
    }
    const ApiResult c = co_await sections;
    if (!self)
        co_return;
    if (c && !isApproximateAnswer(c)) {
        m_sections = choicesOf(json::member(c.response().data, u"sections"_s), u"name"_s);
        for (const auto &[id, name] : std::as_const(m_sections))
            m_lookupNames.insert(id, name);
        m_recordDialog->setSections(m_sections);
        m_editDialog->setSections(m_sections);
        const QString before = m_section->currentData().toString();
        // Holds back currentIndexChanged until this block ends. Clearing and refilling the box
        // changes its index, and each change would otherwise run applyFilter on a half-filled
        // list.
        const QSignalBlocker block(m_section);
        m_section->clear();
        m_section->addItem(u"All Sections"_s, expenses::kAllSections);
        // The filter compares names, so two sections called "Primary" with different ids become
        // one entry.
        QStringList names;
        for (const auto &[id, name] : std::as_const(m_sections))
            if (!names.contains(name))
                names.append(name);
        for (const QString &name : std::as_const(names))
            m_section->addItem(name, name);
        m_section->setCurrentIndex(std::max(0, m_section->findData(before)));
    }
    // Waiting expenses name their section, session and term through these lists.
    showExpenses();
}

void ExpensesScreen::openRecordDialog()
{
    // A new expense is filed in the school's current period unless the user picks another.
    m_recordDialog->periods()->chooseCurrent();
    m_recordDialog->open();
}

void ExpensesScreen::openEditDialog(const Expense &expense)
{
    // Both the table's action and the details dialog lead here. A queued expense has no service id
    // to put into the path of the PUT.
    if (expense.queuedCreate)
        return;
    m_editDialog->setExpense(expense);
    m_editDialog->open();
}

void ExpensesScreen::openDetails(int row)
{
    const Expense *e = m_model->expenseAt(row);
    if (!e)
        return;
    m_detailsDialog->setExpense(*e);
    // The dialog is reused, and a note typed for the expense before must not go out with the
    // decision on this one.
    m_detailsDialog->clearNote();
    m_detailsDialog->open();
}

// The dialog comes as a QPointer because it may be gone after the wait. The descriptor and the
// fallback are taken by value, so they outlive the caller's temporaries while the coroutine is
// suspended.
QCoro::Task<void> ExpensesScreen::save(MutationDescriptor descriptor, QPointer<ExpenseFormDialog> dialog,
                                       QString fallback)
{
    QPointer<ExpensesScreen> self(this);
    // A submit that arrives while another write is running is dropped. decide tests the same flag,
    // so a form and a decision cannot run together either.
    if (m_busy)
        co_return;
    m_busy = true;
    dialog->setBusy(true);
    dialog->setError({});
    const RunResult result = co_await m_context.queue->run(std::move(descriptor));
    if (!self)
        co_return;
    // Released before the result is looked at, so the user can try again after a failure.
    m_busy = false;
    if (dialog)
        dialog->setBusy(false);
    if (!result) {
        // The form stays open with its contents, as clearAfterSave and close are reached after a
        // success.
        if (dialog)
            dialog->setError(errorText(result.error(), fallback));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog) {
        dialog->clearAfterSave();
        dialog->close();
    }
    // Starts the read without waiting for it, so writeFinished can arrive before the new rows do;
    // loaded tells when a read is done.
    reload();
    Q_EMIT writeFinished(true);
}

// Takes the same course as save, but reports a failure through alert and leaves the details dialog
// open.
QCoro::Task<void> ExpensesScreen::decide(MutationDescriptor descriptor, QString fallback)
{
    QPointer<ExpensesScreen> self(this);
    if (m_busy)
        co_return;
    m_busy = true;
    m_detailsDialog->setBusy(true);
    const RunResult result = co_await m_context.queue->run(std::move(descriptor));
    if (!self)
        co_return;
    m_busy = false;
    m_detailsDialog->setBusy(false);
    if (!result) {
        alert(errorText(result.error(), fallback));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_detailsDialog->close();
    // Reached after a success, so a failed decision keeps the note the user typed.
    m_detailsDialog->clearNote();
    reload();
    Q_EMIT writeFinished(true);
}

PrintDocument ExpensesScreen::ledgerDocument() const
{
    expenseprint::Heading heading;
    heading.schoolName = schoolNameFor(m_context.session, m_context.school);
    const expenses::Filter &f = m_model->filter();
    // Both values go in with one arg call, so a section name that itself contains "%1" or "%2" is
    // not substituted a second time.
    heading.filters = u"Status: %1 · Section: %2"_s.arg(
        f.status, f.section == expenses::kAllSections ? u"All Sections"_s : f.section);
    if (!f.search.isEmpty())
        heading.filters += u" · Search: "_s + f.search;
    return expenseprint::ledgerDocument(m_model->filtered(), heading);
}

void ExpensesScreen::printLedger()
{
    const PrintDocument doc = ledgerDocument();
    // Without a print host in the context the document goes straight to printDocumentJob, so a
    // screen built on its own can print too.
    if (m_context.printer)
        m_context.printer->printDocument(doc);
    else
        printDocumentJob(doc);
}

void ExpensesScreen::exportLedger()
{
    const fileDialogs::SaveOutcome outcome =
        exportWorkbook(expenseprint::ledgerRows(m_model->filtered()), expenseprint::kSheetName, expenseprint::kFileName,
                       this, expenseprint::ledgerKinds());
    // Any outcome other than Failed passes without a message.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        QMessageBox::warning(this, u"Export"_s, outcome.error);
}

} // namespace korvex
