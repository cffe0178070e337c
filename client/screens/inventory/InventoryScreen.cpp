/*
 * Builds the inventory screen and runs its two flows, reading the register and writing changes to
 * it. A load stores the service's answer unchanged; showItems then lays the queued writes over it,
 * fills the model and refreshes the totals, and it runs again whenever the queue changes. The
 * dialogs only emit what the user submitted: the constructor's handlers turn that into a described
 * write, and save runs it through the queue. A write the service took leads to a new load, while a
 * queued one shows through the overlay. Both flows are coroutines and may outlive the screen, so
 * they check for it after each wait.
 */
#include "InventoryScreen.h"

#include "data/ReplayCheck.h"

#include "InventoryDialogs.h"
#include "InventoryDocuments.h"
#include "InventoryTableModel.h"
#include "kit/SearchField.h"
#include "kit/SmallBlocks.h"

#include "data/ApiClient.h"
#include "data/MutationQueue.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListQuery.h"
#include "kit/ListStateStack.h"
#include "kit/Money.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PrintHost.h"
#include "kit/QueuedInList.h"
#include "kit/SchoolName.h"
#include "kit/ViewPlace.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace inventory;

namespace {

// Puts every write of this screen in the same "general" group. A deletion passes no payload.
MutationDescriptor descriptor(const QString &operation, const QString &method, const QString &path,
                              const std::optional<QJsonObject> &payload)
{
    return makeWrite(u"general"_s, operation, method, path, payload);
}

} // namespace

void InventoryScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"inventory"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new InventoryScreen(context, parent); });
}

// Prints what the search currently matches, and passes the search text along so that the page can
// state it. Without a printer in the context, the document goes to printDocumentJob instead.
void InventoryScreen::printRegister()
{
    const PrintDocument doc = inventorydocs::registerDocument(
        m_model->matching(), schoolNameFor(m_context.session, m_context.school), m_model->search());
    if (m_context.printer)
        m_context.printer->printDocument(doc);
    else
        printDocumentJob(doc);
}

void InventoryScreen::exportRegister()
{
    const fileDialogs::SaveOutcome outcome =
        exportWorkbook(inventorydocs::registerRows(m_model->matching()), inventorydocs::kSheetName,
                       inventorydocs::kFileName, this, inventorydocs::registerKinds());
    // Only a failure is reported; any other outcome leaves the banner as it was.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        m_error->setMessage(outcome.error);
}

InventoryScreen::InventoryScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new InventoryTableModel(this))
{
    setObjectName(u"inventoryScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_header = new PageHeader(u"package"_s, u"Inventory"_s,
                              u"Textbooks, uniforms, lab equipment and other school property"_s, this);
    using Kind = PageAction::Kind;
    m_export = m_header->addAction({Kind::Secondary, u"download"_s, u"Export Excel"_s, u"exportInventory"_s});
    m_print = m_header->addAction({Kind::Secondary, u"printer"_s, u"Print"_s, u"printInventory"_s});
    m_add = m_header->addAction({Kind::Primary, u"plus"_s, u"Add item"_s, u"addInventoryItem"_s});
    connect(m_add, &QPushButton::clicked, this, &InventoryScreen::openAdd);
    connect(m_print, &QPushButton::clicked, this, &InventoryScreen::printRegister);
    connect(m_export, &QPushButton::clicked, this, &InventoryScreen::exportRegister);
    frame->addWidget(m_header);

    m_error = new ErrorBanner(this);
    m_notice = new adminui::NoticeBar(this);
    m_notice->setObjectName(u"inventoryNotice"_s);
    m_offline = new OfflineBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(m_notice);
    frame->addWidget(m_offline);
    // buildTotals and buildSearch also set the card and search members, so they must run before
    // the connections and the showTotals call below, which use those members.
    frame->addWidget(buildTotals());
    frame->addWidget(buildSearch());

    m_table = new InventoryTableView(this);
    m_table->setInventoryModel(m_model);
    m_table->setMinimumHeight(320);
    m_states =
        new ListStateStack(u"Loading inventory…"_s, u"No items"_s,
                           u"Add the school's textbooks, uniforms and equipment to track stock."_s, m_table, this);
    frame->addWidget(m_states, 1);

    m_itemDialog = new InventoryItemDialog(this);
    m_stockDialog = new InventoryStockDialog(this);
    m_deleteDialog = new InventoryDeleteDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_itemDialog, m_stockDialog, m_deleteDialog},
                            [this](const QString &m) { m_error->setMessage(m); });
    // An empty id means a new item, which is posted to the collection; otherwise the item's own
    // path is used. The description falls back to the listed name when the submitted one is blank.
    connect(m_itemDialog, &InventoryItemDialog::submitted, this, [this](const QString &id, const QJsonObject &body) {
        const QString name = body.value(u"itemName"_s).toString().trimmed();
        MutationDescriptor d = id.isEmpty()
                                   ? describedAs(descriptor(u"CREATE"_s, u"POST"_s, u"/inventory"_s, body),
                                                 u"Add inventory item · "_s + name)
                                   : describedAs(descriptor(u"UPDATE"_s, u"PUT"_s, u"/inventory/"_s + id, body),
                                                 u"Edit inventory item · "_s + (name.isEmpty() ? nameOf(id) : name));
        // Only an edit carries a basis, since a new item has no earlier state to compare with.
        if (!id.isEmpty())
            d.basedOn = editBasis(id, body);
        // The handler does not wait for the save. Tying the task to this screen lets it run on
        // while the window stays responsive.
        QCoro::connect(save(d, m_itemDialog, id.isEmpty() ? u"Item added"_s : u"Item updated"_s), this, [] {});
    });
    connect(m_stockDialog, &InventoryStockDialog::submitted, this,
            [this](InventoryStockDialog::Kind kind, const QString &id, const QJsonObject &body) {
                const bool restock = kind == InventoryStockDialog::Kind::Restock;
                const QString path = u"/inventory/"_s + id + (restock ? u"/restock"_s : u"/issue"_s);
                // The C locale and up to 12 significant digits keep the amount free of local
                // separators and padding: a quantity of 2.5 reads "2.5 × " and the item's name.
                const QString amount =
                    u"%1 × %2"_s.arg(QLocale::c().toString(body.value(u"quantity"_s).toDouble(), 'g', 12), nameOf(id));
                // Both values go into one arg call, so a percent sign in a typed name is not taken
                // for a placeholder.
                const QString words =
                    restock ? u"Restock "_s + amount
                            : u"Issue %1 to %2"_s.arg(amount, body.value(u"issuedTo"_s).toString().trimmed());
                QCoro::connect(save(describedAs(descriptor(u"UPDATE"_s, u"PATCH"_s, path, body), words), m_stockDialog,
                                    restock ? u"Restock recorded"_s : u"Items issued"_s),
                               this, [] {});
            });
    connect(m_deleteDialog, &InventoryDeleteDialog::submitted, this, [this](const QString &id) {
        QCoro::connect(save(describedAs(descriptor(u"DELETE"_s, u"DELETE"_s, u"/inventory/"_s + id, std::nullopt),
                                        u"Delete inventory item · "_s + nameOf(id)),
                            m_deleteDialog, u"Item deleted"_s),
                       this, [] {});
    });
    connect(m_table, &InventoryTableView::actionRequested, this, &InventoryScreen::onAction);
    connect(m_search, &QLineEdit::textChanged, m_model, &InventoryTableModel::setSearch);
    // Every model reset chooses again between the table and the empty message. m_loading must
    // therefore be cleared before the model is filled, or the loading state would stay.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_states->setStateFor(m_loading, m_model->rowCount() == 0); });

    // A write kept on this computer shows in the register at once, and goes from it when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, &InventoryScreen::showItems);
    // Gives the cards their zeros at once, before the first answer arrives.
    showTotals();
    // Stock changes when a queued issue or restock reaches the service, when a sync pass reads the
    // register again and when the connection returns; the register follows without a flicker.
    ScreenFreshness::watch(this, m_context, {u"/inventory"_s},
                           [this](ScreenFreshness::Reason) { QCoro::connect(load(true), this, [] {}); });
    // Comes last because load touches the banners, the state stack and the model straight away,
    // before its first wait.
    reload();
}

// An edit is based on the item as the list showed it; the service reads items only in that list.
// Restocks and issues are not: they move the stock the service holds, whatever it is by then.
std::optional<BasedOn> InventoryScreen::editBasis(const QString &id, const QJsonObject &body) const
{
    for (const InventoryItem &item : m_model->items()) {
        if (item.id != id)
            continue;
        // Names the list to read again, the item to find in it and the version seen. The item's
        // raw object supplies the version and the compared rows, so fields the screen does not
        // show can take part too.
        BasedOn b;
        b.kind = replaycheck::kListItem;
        b.readPath = u"/inventory?limit=500"_s;
        b.recordId = id;
        b.exists = true;
        b.version = item.raw.value(u"updatedAt"_s).toString();
        b.rows = replaycheck::theirRows(b, item.raw, body);
        return b;
    }
    // The item has left the list since the form was opened, so the edit is sent without a basis.
    return std::nullopt;
}

QWidget *InventoryScreen::buildTotals()
{
    auto *row = new QWidget(this);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(16);
    m_itemsCard = new adminui::StatCard(u"package"_s, u"Items tracked"_s, row);
    m_valueCard = new adminui::StatCard(u"banknote"_s, u"Total value"_s, row);
    m_lowCard = new adminui::StatCard(u"triangle-alert"_s, u"Low stock"_s, row);
    m_outCard = new adminui::StatCard(u"circle-x"_s, u"Out of stock"_s, row);
    int column = 0;
    for (auto *card : {m_itemsCard, m_valueCard, m_lowCard, m_outCard}) {
        grid->addWidget(card, 0, column);
        grid->setColumnStretch(column++, 1);
    }
    return row;
}

QWidget *InventoryScreen::buildSearch()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    m_search = makeSearchField(u"inventorySearch"_s, u"Search item or location…"_s, bar);
    layout->addWidget(m_search);
    return bar;
}

QString InventoryScreen::loadError() const
{
    return m_error->message();
}

QString InventoryScreen::notice() const
{
    return m_notice->notice();
}

void InventoryScreen::showTotals()
{
    // Counts the model's items rather than its matching ones, which is what printing and exporting
    // use.
    const Totals t = totalsOf(m_model->items());
    m_itemsCard->setValue(QString::number(t.items));
    m_valueCard->setValue(t.valueTooLarge ? tooLargeText() : formatNairaKobo(t.valueKobo));
    m_lowCard->setValue(QString::number(t.lowStock));
    m_outCard->setValue(QString::number(t.outOfStock));
    // An empty note clears the remark once no addition is waiting any more.
    m_itemsCard->setNote(t.adding > 0 ? u"including %1 waiting to be added"_s.arg(t.adding) : QString());
}

void InventoryScreen::closeDialogs()
{
    m_itemDialog->close();
    m_stockDialog->close();
    m_deleteDialog->close();
}

void InventoryScreen::openAdd()
{
    // The forms share the screen, so any open one is closed before another opens.
    closeDialogs();
    m_itemDialog->openForAdd();
}

void InventoryScreen::onAction(int row, InventoryTableView::Action action)
{
    // A copy, so the item stays valid even if a reload or a queue change refills the model
    // meanwhile.
    const InventoryItem item = m_model->itemAt(row);
    // Added on this computer and not sent yet: there is no item at the service to write to.
    if (item.queuedCreate) {
        m_notice->setNotice(kWaitingToBeAdded);
        return;
    }
    closeDialogs();
    switch (action) {
    case InventoryTableView::Action::Restock:
        m_stockDialog->openFor(InventoryStockDialog::Kind::Restock, item);
        break;
    case InventoryTableView::Action::Issue:
        m_stockDialog->openFor(InventoryStockDialog::Kind::Issue, item);
        // The quantity on the row and the issues still queued are separate figures. With 10 in
        // stock and a queued issue of 4, the dialog is opened with the item and then told of the
        // 4.
        m_stockDialog->setWaitingIssues(queuedIssuesOf(item.id));
        break;
    case InventoryTableView::Action::Edit:
        m_itemDialog->openForEdit(item);
        break;
    case InventoryTableView::Action::Delete:
        m_deleteDialog->openFor(item);
        break;
    }
}

// Adds up the quantities of queued writes whose path is exactly this item's issue path, so
// restocks and other items do not count. Issues of 2 and 3 give 5. Failed writes are left out, as
// they will not take stock while they stay failed.
double InventoryScreen::queuedIssuesOf(const QString &id) const
{
    double waiting = 0;
    if (!m_context.queue)
        return waiting;
    const QString path = u"/inventory/"_s + id + u"/issue"_s;
    for (const QueuedMutation &m : m_context.queue->mutations()) {
        if (m.status != MutationQueue::kFailed && m.descriptor.path == path && m.descriptor.payload)
            waiting += m.descriptor.payload->toObject().value(u"quantity"_s).toDouble();
    }
    return waiting;
}

// Used for the wording of queued writes. An id that is no longer listed gives an empty name, and
// the write still goes ahead.
QString InventoryScreen::nameOf(const QString &id) const
{
    for (const InventoryItem &item : m_model->items())
        if (item.id == id)
            return item.itemName;
    return {};
}

void InventoryScreen::reload()
{
    QCoro::connect(load(), this, [] {});
}

void InventoryScreen::showItems()
{
    // Before the first answer there is nothing to lay the queue over. Drawing now would replace
    // the loading state with a register holding queued additions alone.
    if (m_loading && m_answered.isEmpty())
        return;
    static const queuedinlist::Endpoint endpoint(u"/inventory"_s);
    // Starts from the stored answer each time, not from the rows on screen. A write would
    // otherwise be laid over itself at every queue change, and one that has left the queue would
    // never disappear.
    const QJsonArray items =
        m_context.queue ? queuedinlist::overlay(m_answered, m_context.queue->mutations(), endpoint) : m_answered;
    // Must be taken before setItems, which replaces the rows, and restored after it, so that the
    // user keeps their place in the table.
    const ViewPlace place(m_table);
    // The items are wrapped in the shape of a service answer so that itemsFrom reads both alike.
    m_model->setItems(itemsFrom(QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, items}}}}));
    place.restore();
    showTotals();
}

QCoro::Task<void> InventoryScreen::load(bool quiet)
{
    // The screen can be destroyed while the request is under way; this pointer then becomes null,
    // whereas "this" would dangle.
    QPointer<InventoryScreen> self(this);
    // Only the newest load may draw: an older answer arriving late would show a stale register.
    const quint64 ticket = m_loads.next();
    if (!quiet) {
        m_loading = true;
        m_error->clear();
        m_states->setState(ListStateStack::State::Loading);
    }
    const ApiResult result = co_await m_context.api->get(u"/inventory"_s, limitOf(500));
    // The screen is tested first because m_loads belongs to it. An outdated answer returns without
    // touching m_loading, which the newer load will settle.
    if (!self || !m_loads.isLatest(ticket))
        co_return;
    m_loading = false;
    if (result) {
        const QJsonValue body = result.response().data;
        m_error->clear();
        m_offline->setFromResponse(body);
        // Kept without the overlay, as showItems needs the plain answer to work from.
        m_answered = body.toObject().value(u"data"_s).toObject().value(u"items"_s).toArray();
        showItems();
        Q_EMIT itemsLoaded();
        co_return;
    } else if (quiet && m_model->rowCount() > 0) {
        // A quiet read that failed keeps the register on screen rather than emptying it.
        co_return;
    } else {
        // Reached by a failed open load, or by a failed quiet one with an empty table. The stored
        // answer is dropped with the rows; otherwise the next queue change would bring the old
        // register back under the error.
        m_offline->setState(false);
        m_error->setMessage(errorText(result.error(), u"Could not load inventory."_s));
        m_answered = {};
        m_model->setItems({});
    }
    // Only the failure path gets here; on success showItems has already refreshed the totals.
    showTotals();
    Q_EMIT itemsLoaded();
}

// The arguments are taken by value because the coroutine goes on after the caller's variables are
// gone. The dialog is a guarded pointer, tested again after the wait since it may have been
// destroyed by then.
QCoro::Task<void> InventoryScreen::save(MutationDescriptor descriptor, QPointer<FormModal> dialog, QString doneLabel)
{
    QPointer<InventoryScreen> self(this);
    if (dialog) {
        dialog->setError({});
        dialog->setBusy(true);
    }
    const RunResult result = co_await m_context.queue->run(std::move(descriptor));
    if (!self)
        co_return;
    if (dialog)
        dialog->setBusy(false);
    // The dialog stays open with its error, so what was typed is not lost and can be sent again.
    if (!result) {
        if (dialog)
            dialog->setError(errorText(result.error(), u"The change could not be saved."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (dialog)
        dialog->close();
    // Pending means the write is kept on this computer. It counts as success here: the dialog
    // closes and writeFinished reports true, and only the wording of the notice differs.
    const bool queued = result.outcome().pending;
    const QString queuedText = doneLabel + u" on this computer. It will sync when you are back online."_s;
    m_notice->setNotice(queued ? queuedText : doneLabel + u"."_s);
    if (queued) {
        // The notice follows the write: what the service made of it replaces "on this computer".
        queuedoutcome::followNotice(m_notice, m_context.queue, result.outcome().localId, queuedText,
                                    doneLabel + u"."_s);
    } else {
        // Reads the stock and status the service now holds instead of guessing them. A queued
        // write skips this, since the service does not know of it yet and the queue's changed
        // signal redraws the register. writeFinished does not wait for the new answer; itemsLoaded
        // marks that.
        reload();
    }
    Q_EMIT writeFinished(true);
}

} // namespace korvex
