#include "ComplaintsScreen.h"

#include "ComplaintDialogs.h"
#include "ComplaintRecords.h"
#include "ComplaintTableModel.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "kit/ChoiceBar.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"
#include "kit/SearchField.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimeZone>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
MutationDescriptor write(const QString &operation, const QString &method, const QString &path,
                         std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    return makeWrite(u"general"_s, operation, method, path, std::move(payload), std::move(entityId));
}

} // namespace

void ComplaintsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"complain"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new ComplaintsScreen(context, parent); });
}

ComplaintsScreen::ComplaintsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new ComplaintTableModel(this))
{
    setObjectName(u"complaintsScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    m_header = new PageHeader(u"message-square"_s, u"Complaints & Inquiries Desk"_s,
                              u"Resolution tracking for staff pastoral issues and administrative requests"_s, this);
    m_file = m_header->addAction({PageAction::Kind::Primary, u"plus"_s, u"File Support Ticket"_s});
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    frame->addWidget(buildFilters());
    frame->addWidget(buildTable(), 1);

    m_fileDialog = new FileTicketDialog(this);
    m_thread = new ThreadDialog(this);
    m_replyDialog = new ReplyDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_fileDialog, m_replyDialog}, [this](const QString &m) { showAlert(m); });
    connect(m_file, &QPushButton::clicked, this, [this] { m_fileDialog->open(); });
    connect(m_fileDialog, &FileTicketDialog::submitted, this, [this](const QString &channel, const QJsonObject &t) {
        QCoro::connect(fileTicket(channel, t), this, [] {});
    });
    connect(m_thread, &ThreadDialog::replyRequested, this, [this] { m_replyDialog->open(); });
    connect(m_thread, &ThreadDialog::resolveRequested, this,
            [this](const QJsonObject &t) { QCoro::connect(resolve(t), this, [] {}); });
    connect(m_replyDialog, &ReplyDialog::submitted, this,
            [this](const QString &text) { QCoro::connect(postReply(text), this, [] {}); });
    applyFilters(true);
    QCoro::connect(load(false), this, [] {});
    ScreenFreshness::watch(this, m_context, {u"/complain"_s}, [this](ScreenFreshness::Reason) { refresh(); });
}

QWidget *ComplaintsScreen::buildFilters()
{
    auto *bar = new QFrame(this);
    bar->setProperty("card", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    m_search = makeSearchField(u"complaintSearch"_s, u"Search subject or complainant..."_s, bar);
    layout->addWidget(m_search, 1);
    auto *group = new QButtonGroup(bar);
    for (const QString &status : {u"all"_s, u"pending"_s, u"resolved"_s}) {
        QString label = status;
        label[0] = label[0].toUpper();
        auto *b = new QPushButton(label, bar);
        b->setCheckable(true);
        b->setChecked(status == m_status);
        b->setProperty("segment", true);
        b->setProperty("status", status);
        group->addButton(b);
        m_statusButtons.append(b);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, status] {
            m_status = status;
            applyFilters(true);
        });
    }
    choicebar::join({m_statusButtons.cbegin(), m_statusButtons.cend()});
    m_refresh = new QPushButton(icon(u"refresh-cw"_s), QString(), bar);
    m_refresh->setToolTip(u"Refresh tickets"_s);
    m_refresh->setAccessibleName(u"Refresh tickets"_s);
    m_refresh->setProperty("secondary", true);
    layout->addWidget(m_refresh);
    connect(m_refresh, &QPushButton::clicked, this, &ComplaintsScreen::refresh);
    connect(m_search, &QLineEdit::textChanged, this, [this] { applyFilters(true); });
    return bar;
}

QWidget *ComplaintsScreen::buildTable()
{
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableView(content);
    m_table->setObjectName(u"complaintTable"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(52);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(ComplaintTableModel::Subject, QHeaderView::Stretch);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setProperty("card", true);
    layout->addWidget(m_table, 1);
    m_pages = new Pagination(content);
    m_pages->setPageSizeChoiceVisible(true);
    layout->addWidget(m_pages);
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex &i) { openThread(m_model->ticketAt(i.row())); });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == ComplaintTableModel::Action)
            openThread(m_model->ticketAt(i.row()));
    });
    connect(m_pages, &Pagination::pageSizeChanged, this, [this](int size) { m_pageSize = size; });
    connect(m_pages, &Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        applyFilters(false);
    });
    m_states = new ListStateStack(u"Loading complaints…"_s, u"No complaints found"_s, QString(), content, this);
    return m_states;
}

QPushButton *ComplaintsScreen::statusButton(const QString &status) const
{
    for (QPushButton *b : m_statusButtons)
        if (b->property("status").toString() == status)
            return b;
    return nullptr;
}

QList<QJsonObject> ComplaintsScreen::listed() const
{
    return complaints::filtered(m_tickets, m_search->text(), m_status);
}

QString ComplaintsScreen::loadError() const
{
    return m_error->message();
}

void ComplaintsScreen::applyFilters(bool toFirstPage)
{
    if (toFirstPage)
        m_page = 1;
    const QList<QJsonObject> rows = listed();
    m_model->setRows(rows.mid(qsizetype(m_page - 1) * m_pageSize, m_pageSize));
    m_pages->setState(m_page, int(rows.size()), m_pageSize);
    m_states->setStateFor(m_loading, rows.isEmpty());
    const int open = complaints::openCount(m_tickets);
    m_header->setBadge(u"%1 Open Tickets"_s.arg(open));
}

void ComplaintsScreen::replaceTicket(const QJsonObject &t, bool inList)
{
    if (inList)
        for (QJsonObject &item : m_tickets)
            if (complaints::idOf(item) == complaints::idOf(t))
                item = t;
    if (m_thread->isOpen() && complaints::idOf(m_thread->ticket()) == complaints::idOf(t))
        m_thread->setTicket(t);
    applyFilters(false);
}

void ComplaintsScreen::showAlert(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, u"Korvex"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"complaintsAlert"_s);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ComplaintsScreen::refresh()
{
    QCoro::connect(load(true), this, [] {});
}

void ComplaintsScreen::openThread(const QJsonObject &t)
{
    if (t.isEmpty())
        return;
    m_thread->setTicket(t);
    m_thread->open();
}

QCoro::Task<void> ComplaintsScreen::load(bool quiet)
{
    QPointer<ComplaintsScreen> self(this);
    const quint64 ticket = m_guard.next();
    if (!quiet) {
        m_loading = true;
        applyFilters(false);
    }
    m_error->clear();
    const ApiResult result = co_await m_context.api->get(u"/complain/school"_s);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    m_loading = false;
    m_tickets.clear();
    if (result) {
        for (const QJsonValue &v : json::member(result.response().data, u"data"_s).toArray())
            m_tickets.append(v.toObject());
    } else {
        m_error->setMessage(serviceOrOwnMessage(result.error(), u"Failed to load complaints."_s));
    }
    applyFilters(false);
    Q_EMIT ticketsLoaded();
}

QCoro::Task<void> ComplaintsScreen::fileTicket(QString channel, QJsonObject t)
{
    QPointer<ComplaintsScreen> self(this);
    m_fileDialog->setBusy(true);
    m_fileDialog->setError({});
    QJsonObject body{
        {u"subject"_s, t.value("subject"_L1)}, {u"message"_s, t.value("message"_L1)}, {u"complainType"_s, channel}};
    MutationDescriptor d = write(u"CREATE"_s, u"POST"_s, u"/complain/"_s + channel, QJsonValue(body), std::nullopt);
    d.displaySnapshot = snapshotSaying(u"New ticket · "_s + t.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_fileDialog->setBusy(false);
    if (!result) {
        m_fileDialog->setError(serviceOrOwnMessage(result.error(), u"Could not submit ticket."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_fileDialog->close();
    m_fileDialog->clearAfterSave();
    Q_EMIT writeFinished(true);
    co_await load(true);
}

QCoro::Task<void> ComplaintsScreen::postReply(QString message)
{
    QPointer<ComplaintsScreen> self(this);
    const QJsonObject open = m_thread->ticket();
    const QString id = complaints::idOf(open);
    m_replyDialog->setBusy(true);
    MutationDescriptor d = write(u"CREATE"_s, u"POST"_s, u"/complain/school/%1/reply"_s.arg(id),
                                 QJsonValue(QJsonObject{{u"message"_s, message}}), id);
    d.displaySnapshot = snapshotSaying(u"Reply to ticket · "_s + open.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_replyDialog->setBusy(false);
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not post reply."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (result.outcome().pending) {
        // Shown at once in the thread and its row; the service gets it when the queue is replayed.
        for (const QJsonObject &t : std::as_const(m_tickets)) {
            if (complaints::idOf(t) != id)
                continue;
            QJsonObject changed = t;
            QJsonArray replies = changed.value("replies"_L1).toArray();
            replies.append(QJsonObject{{u"message"_s, message},
                                       {u"createdAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
            changed.insert(u"replies"_s, replies);
            replaceTicket(changed, true);
            break;
        }
    } else if (result.outcome().response) {
        const QJsonObject updated = json::member(result.outcome().response->data, u"complaint"_s).toObject();
        if (complaints::idOf(updated) == id)
            replaceTicket(updated, true);
    }
    m_replyDialog->close();
    m_replyDialog->clearAfterSave();
    Q_EMIT writeFinished(true);
}

QCoro::Task<void> ComplaintsScreen::resolve(QJsonObject t)
{
    QPointer<ComplaintsScreen> self(this);
    const QString id = complaints::idOf(t);
    MutationDescriptor d = write(u"UPDATE"_s, u"PATCH"_s, u"/complain/school/%1/resolve"_s.arg(id), std::nullopt, id);
    d.displaySnapshot = snapshotSaying(u"Resolve ticket · "_s + t.value("subject"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    if (!result) {
        showAlert(serviceOrOwnMessage(result.error(), u"Could not resolve complaint."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    t.insert(u"status"_s, u"resolved"_s);
    // The open thread shows it at once; the row follows when the list is loaded again.
    replaceTicket(t, false);
    Q_EMIT writeFinished(true);
    co_await load(true);
}

} // namespace korvex
