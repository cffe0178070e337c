/*
 * Shows the school calendar as a table with a month view beside or under it, and lets permitted
 * roles add, edit and delete events. load() stores the service's answer in m_served; showQueued()
 * lays the waiting writes over it into m_events and passes these to the table model and the month
 * marks. It runs after a load and on queue changes, so m_served itself stays free of local
 * changes. save() and remove() send what the dialogs collected through the queue. A write that was
 * sent is followed by a load, while a kept one is shown by the overlay.
 */
#include "CalendarScreen.h"

#include "shell/ScreenAccess.h"

#include "kit/ColumnFitter.h"

#include "CalendarEventDialogs.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/MutationQueue.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/ListStateStack.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PlainText.h"
#include "kit/QueuedInList.h"
#include "kit/ViewPlace.h"
#include "shell/CalendarDates.h"
#include "shell/QueuedOutcome.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

// The table is flat: a valid parent is a cell, and cells have no rows beneath them.
int CalendarTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_events.size());
}

int CalendarTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CalendarTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {u"Date"_s, u"Event"_s, u"Type"_s, u"Actions"_s};
    // value() answers a section outside the list with an empty string, where at() would not
    // tolerate it.
    return titles.value(section);
}

// Cell texts are worked out from the event on request and nothing is cached. The Date cell also
// carries the mark of a waiting write in three roles: a second line of text, a colour and the
// tooltip. Without a mark it shows the plain date range in the default colour.
QVariant CalendarTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_events.size())
        return {};
    // The event's words wrap in their column; the whole of them shows on hover as well.
    if (role == Qt::ToolTipRole && index.column() == Event)
        return data(index, Qt::DisplayRole);
    const QJsonObject &e = m_events.at(index.row());
    // A write kept on this computer for the event is named under its dates, in the column a narrow
    // window always shows, whole in the tooltip.
    const QString mark = queuedinlist::markOf(e);
    if (role == Qt::ToolTipRole && index.column() == Date && !mark.isEmpty())
        return mark;
    // Red for a mark that begins with "Refused" and amber for any other, so the wording from
    // markOf() decides the colour.
    if (role == Qt::ForegroundRole && index.column() == Date && !mark.isEmpty())
        return mark.startsWith("Refused"_L1) ? QColor(0xdc, 0x26, 0x26) : QColor(0xb4, 0x53, 0x09);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Date:
        return mark.isEmpty() ? calendar::rangeText(e)
                              : calendar::rangeText(e) + '\n' + queuedinlist::shortMark(mark, 32);
    case Event: {
        // Details go on a second line under the title; an event without them keeps a single line.
        const QString details = e.value("description"_L1).toString();
        return details.isEmpty() ? e.value("title"_L1).toString() : e.value("title"_L1).toString() + '\n' + details;
    }
    case Type:
        return calendar::categoryLabel(e.value("category"_L1).toString());
    case Actions:
        // This is plain text and not two buttons. actOnCell() goes by the half of the cell that
        // was pressed, so the order of the words must match it.
        return u"Edit    Delete"_s;
    default:
        return {};
    }
}

void CalendarTableModel::setEvents(const QList<QJsonObject> &events)
{
    // A reset makes the view forget its selection, which is why showQueued() saves and restores
    // the place around this call.
    beginResetModel();
    m_events = events;
    endResetModel();
}

namespace {
MutationDescriptor write(const QString &operation, const QString &method, const QString &path,
                         std::optional<QJsonValue> payload)
{
    return makeWrite(u"general"_s, operation, method, path, std::move(payload));
}

// An event added here has no place at the service yet to change or delete.
bool waitsToBeAdded(const QJsonObject &e)
{
    // One waiting create is enough, whatever else waits for the event: a create followed by an
    // update gives true, an update alone gives false.
    for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(e))
        if (w.kind == queuedinlist::Waiting::Kind::Create)
            return true;
    return false;
}

// "Calendar event · Inter-house sports · Fri 12 Feb 2027": the title and the day it starts.
QString eventWords(const QJsonObject &e)
{
    QString words = u"Calendar event · "_s + e.value("title"_L1).toString().simplified();
    // The C locale keeps the day and month names in English on any computer. An event without a
    // valid start gets its title alone.
    if (const QDate start = calendar::dayOf(e.value("startDate"_L1)); start.isValid())
        words += u" · "_s + QLocale::c().toString(start, u"ddd d MMM yyyy"_s);
    return words;
}
} // namespace

void CalendarScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"calendar"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new CalendarScreen(context, parent); });
}

// Builds the table and the month before installing the event filters, because eventFilter() reads
// m_table for the events it sees and arrangeMonth() needs m_content, m_month and m_row. The first
// load starts near the end, when the widgets and connections it relies on are in place.
CalendarScreen::CalendarScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_model(new CalendarTableModel(this))
{
    setObjectName(u"calendarScreen"_s);
    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    m_header =
        new PageHeader(u"calendar"_s, u"School Calendar"_s,
                       u"Holidays, breaks, meetings and exam days. Upcoming events show on the dashboard."_s, this);
    m_add = m_header->addAction({PageAction::Kind::Primary, u"plus"_s, u"Add event"_s});
    frame->addWidget(m_header);
    m_error = new ErrorBanner(this);
    frame->addWidget(m_error);
    m_notice = plainLabel({}, this);
    m_notice->setObjectName(u"calendarNotice"_s);
    m_notice->setProperty("offlineNote", false);
    m_notice->setWordWrap(true);
    m_notice->hide();
    frame->addWidget(m_notice);
    m_offline = new OfflineBanner(this);
    frame->addWidget(m_offline);

    auto *content = new QWidget(this);
    m_content = content;
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_table = new QTableView(content);
    m_table->setObjectName(u"calendarTable"_s);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_table->setWordWrap(true);
    // Dates, types and actions as wide as they are, the event's words with room to be read (wrapped
    // beyond that, whole in the tooltip); on a narrow window the type gives way (the event's form
    // shows it), so that the date, the event and its actions stay in view.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->resizeSection(CalendarTableModel::Event, 220);
    auto *fitter = new ColumnFitter(m_table, CalendarTableModel::Event);
    fitter->setColumnsThatGiveWay({CalendarTableModel::Type});
    m_table->setProperty("card", true);
    m_month = new QCalendarWidget(content);
    m_month->setObjectName(u"calendarMonth"_s);
    m_month->setGridVisible(false);
    m_month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_month->setFirstDayOfWeek(Qt::Monday);
    // This width enters the sum in arrangeMonth(), so changing it moves the point at which the
    // month drops under the table.
    m_month->setFixedWidth(300);
    m_month->setMaximumHeight(260);
    auto *side = new QVBoxLayout;
    side->addWidget(m_month);
    side->addStretch();
    row->addWidget(m_table, 1);
    row->addLayout(side);
    content->installEventFilter(this);
    m_states = new ListStateStack(u"Loading calendar…"_s, u"No events yet"_s,
                                  u"Add holidays, mid-term breaks, PTA meetings and exam days."_s, content, this);
    frame->addWidget(m_states, 1);

    m_dialog = new CalendarEventDialog(this);
    m_deleteDialog = new DeleteEventDialog(this);
    // A refusal that comes after its form was closed while saving is shown here.
    FormModal::handRefusals(this, {m_dialog}, [this](const QString &m) { setNotice(m); });
    connect(m_add, &QPushButton::clicked, this, &CalendarScreen::openAdd);
    // A write kept on this computer shows in the table at once, and its mark goes when it is sent.
    if (m_context.queue)
        connect(m_context.queue, &MutationQueue::changed, this, &CalendarScreen::showQueued);
    // A role the service refuses calendar changes to reads the events without the ways to change them.
    m_mayWrite = screenaccess::mayDo(m_context.session, roles::Action::WriteCalendar);
    // Hiding removes the button and the column, but Enter and the Delete key still reach the
    // table. openEdit() and openDelete() therefore check m_mayWrite again.
    if (!m_mayWrite) {
        m_add->hide();
        m_table->setColumnHidden(CalendarTableModel::Actions, true);
    }
    connect(m_dialog, &CalendarEventDialog::submitted, this,
            [this](const QString &id, const QJsonObject &form) { QCoro::connect(save(id, form), this, [] {}); });
    connect(m_deleteDialog, &DeleteEventDialog::confirmed, this,
            [this](const QJsonObject &e) { QCoro::connect(remove(e), this, [] {}); });
    // Mouse presses on cells arrive at the viewport and not at the table, and visualRect() uses
    // the same viewport coordinates.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableView::clicked, this, &CalendarScreen::actOnCell);
    // Enter edits the chosen event, Delete asks to remove it.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, m_table, nullptr, nullptr, Qt::WidgetShortcut);
    // As a widget shortcut it acts while the table itself has the focus, so Delete pressed in a
    // text field of a form keeps its usual meaning.
    connect(deleteKey, &QShortcut::activated, this,
            [this] { openDelete(m_model->eventAt(m_table->currentIndex().row())); });
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex &i) { openEdit(m_model->eventAt(i.row())); });
    // Selects the first event in table order that covers the clicked day. A break from 10 to 14
    // February is found by a click on the 12th, and an event without a valid end covers its start
    // day alone. A day with no event leaves the selection as it was.
    connect(m_month, &QCalendarWidget::clicked, this, [this](const QDate &day) {
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const QJsonObject e = m_model->eventAt(r);
            const QDate start = calendar::dayOf(e.value("startDate"_L1));
            const QDate end = calendar::dayOf(e.value("endDate"_L1));
            if (start.isValid() && day >= start && day <= (end.isValid() ? end : start)) {
                m_table->selectRow(r);
                m_table->scrollTo(m_model->index(r, 0));
                return;
            }
        }
    });
    m_states->setStateFor(true, true);
    QCoro::connect(load(), this, [] {});
    ScreenFreshness::watch(this, m_context, {u"/calendar"_s},
                           [this](ScreenFreshness::Reason) { QCoro::connect(load(), this, [] {}); });
}

// The month sits beside the list when the list keeps the room its columns need next to it, and
// under the list on a narrower window.
void CalendarScreen::arrangeMonth()
{
    // The month takes 300 and the spacing 16, so the two sit side by side from a content width of
    // 1156, as 1156 - 300 - 16 = 840. At 1155 the room is 839 and the month goes underneath.
    constexpr int kListRoom = 840;
    const int room = m_content->width() - m_month->width() - m_row->spacing();
    const auto direction = room >= kListRoom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Set just when it differs, since this runs on each resize of the content.
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

// Watches without consuming: the events go on to the base class, so the table still handles its
// own clicks.
bool CalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        arrangeMonth();
    // The clicked() signal brings the cell but not the point, so the press is remembered here. It
    // comes before clicked(), which Qt sends when the button is released.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress)
        m_lastPress = static_cast<QMouseEvent *>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}

void CalendarScreen::actOnCell(const QModelIndex &index)
{
    if (index.column() != CalendarTableModel::Actions)
        return;
    // "Edit" takes the left half of the cell, delete the right.
    const QJsonObject e = m_model->eventAt(index.row());
    // For a cell that starts at x = 600 and is 120 wide the centre is 659: a press at 658 edits,
    // one at 659 deletes.
    if (m_lastPress.x() < m_table->visualRect(index).center().x())
        openEdit(e);
    else
        openDelete(e);
}

QString CalendarScreen::loadError() const
{
    return m_error->message();
}

QString CalendarScreen::notice() const
{
    return m_notice->isVisible() ? m_notice->text() : QString();
}

// An empty text hides the label, so that it takes no room on the page.
void CalendarScreen::setNotice(const QString &text)
{
    setPlainText(m_notice, text);
    m_notice->setVisible(!text.isEmpty());
}

void CalendarScreen::refresh()
{
    QCoro::connect(load(), this, [] {});
}

void CalendarScreen::openAdd()
{
    // The empty object clears the id and the fields. Without it the form could still hold the
    // event edited last and save over it.
    m_dialog->setEvent({});
    m_dialog->open();
}

void CalendarScreen::openEdit(const QJsonObject &e)
{
    // An empty object stands for no event and is ignored without a notice.
    if (e.isEmpty() || !m_mayWrite)
        return;
    if (waitsToBeAdded(e)) {
        setNotice(u"This event is still waiting to sync. It can be changed once the school service has it."_s);
        return;
    }
    m_dialog->setEvent(e);
    m_dialog->open();
}

void CalendarScreen::openDelete(const QJsonObject &e)
{
    if (e.isEmpty() || !m_mayWrite)
        return;
    if (waitsToBeAdded(e)) {
        setNotice(u"This event is still waiting to sync. It can be deleted once the school service has it."_s);
        return;
    }
    m_deleteDialog->setEvent(e);
    m_deleteDialog->setBusy(false);
    m_deleteDialog->open();
}

void CalendarScreen::markMonth()
{
    // A null date clears the formats of all days. Without this, the days of a deleted or moved
    // event would stay marked.
    m_month->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(QColor(0xe6, 0xe8, 0xff));
    marked.setForeground(QColor(0x00, 0x12, 0xBF));
    for (const QJsonObject &e : std::as_const(m_events)) {
        const QDate start = calendar::dayOf(e.value("startDate"_L1));
        QDate end = calendar::dayOf(e.value("endDate"_L1));
        if (!start.isValid())
            continue;
        // A missing end, or one before the start, is read as a one-day event. The loop below
        // covers at most 366 days, from day 0 to day 365, so an end date many years off cannot
        // keep it running.
        if (!end.isValid() || end < start)
            end = start;
        // A long break is marked day by day, within reason.
        for (QDate d = start; d <= end && start.daysTo(d) < 366; d = d.addDays(1))
            m_month->setDateTextFormat(d, marked);
    }
}

// Asks for the calendar and replaces m_served when the answer comes. Each load takes a ticket, so
// of two overlapping loads the older one returns without touching the screen and leaves m_loading
// for the newer one to clear.
QCoro::Task<void> CalendarScreen::load()
{
    QPointer<CalendarScreen> self(this);
    const quint64 ticket = m_guard.next();
    m_loading = true;
    m_error->clear();
    m_states->setStateFor(true, m_events.isEmpty());
    const ApiResult result = co_await m_context.api->get(u"/calendar"_s);
    // self is tested first, because m_guard belongs to the screen and is gone with it.
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    m_loading = false;
    if (result) {
        const QJsonValue body = result.response().data;
        // The answer may be the bare list or an object that holds the list under "data".
        const QJsonValue list = body.isArray() ? body : json::member(body, u"data"_s);
        // Cleared on success alone, so a failed load keeps the last events the service gave.
        m_served.clear();
        for (const QJsonValue &v : list.toArray())
            m_served.append(v.toObject());
        m_offline->setFromResponse(body);
    } else {
        // What was shown stays.
        m_error->setMessage(errorText(result.error(), u"Could not load the calendar."_s));
    }
    // Needed after a failure too, because m_loading has changed and the state stack has to be
    // told. eventsLoaded() likewise follows both outcomes.
    showQueued();
    Q_EMIT eventsLoaded();
}

// Rebuilds what is shown from m_served and the queue as it now stands. Because it starts from the
// service's answer each time, a write that has left the queue leaves no mark behind.
void CalendarScreen::showQueued()
{
    QJsonArray served;
    for (const QJsonObject &e : std::as_const(m_served))
        served.append(e);
    static const queuedinlist::Endpoint endpoint(u"/calendar"_s);
    // Without a queue the events are shown as the service gave them.
    const QJsonArray laid =
        m_context.queue ? queuedinlist::overlay(served, m_context.queue->mutations(), endpoint) : served;
    m_events.clear();
    m_events.reserve(laid.size());
    for (const QJsonValue &v : laid)
        m_events.append(v.toObject());
    // Created before setEvents() resets the model and restored after it. In any other order a
    // queue change in the background would cost users their place in the table.
    const ViewPlace place(m_table, CalendarTableModel::Event);
    m_model->setEvents(m_events);
    place.restore();
    markMonth();
    // m_loading goes along because the queue can change while a load is running, and an empty list
    // is then no sign of an empty calendar.
    m_states->setStateFor(m_loading, m_events.isEmpty());
}

// id and form are copies, because the coroutine goes on after the signal that brought them has
// returned. An empty id creates the event with POST; any other id updates that event with PUT.
QCoro::Task<void> CalendarScreen::save(QString id, QJsonObject form)
{
    QPointer<CalendarScreen> self(this);
    // Marked busy before the wait, so that a second submit() in the meantime returns at once.
    m_dialog->setBusy(true);
    m_dialog->setError({});
    MutationDescriptor d =
        describedAs(id.isEmpty() ? write(u"CREATE"_s, u"POST"_s, u"/calendar"_s, QJsonValue(form))
                                 : write(u"UPDATE"_s, u"PUT"_s, u"/calendar/"_s + id, QJsonValue(form)),
                    eventWords(form));
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_dialog->setBusy(false);
    // On a refusal the form is not closed: the message goes into it, what was typed is kept, and
    // no reload follows.
    if (!result) {
        m_dialog->setError(errorText(result.error(), u"Could not save the event."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_dialog->close();
    // pending means the write is kept on this computer and has not been sent. Such a write gets a
    // notice that is followed further, while a sent one gets its final notice at once and a fresh
    // load.
    const bool queued = result.outcome().pending;
    const QString queuedText = u"Saved on this computer. It will sync when you are back online."_s;
    setNotice(queued ? queuedText : u"Event saved."_s);
    if (queued)
        followQueued(result.outcome().localId, queuedText, u"Event saved."_s);
    // Emitted before the reload, so a listener that needs the new list has to wait for
    // eventsLoaded().
    Q_EMIT writeFinished(true);
    if (!queued)
        co_await load();
}

// Gives the helper a way to read the notice and a way to set it, together with the wording for a
// kept write and the one for a sent write. save() and remove() share it and differ in the texts
// alone.
void CalendarScreen::followQueued(const QString &localId, const QString &queuedText, const QString &sentText)
{
    queuedoutcome::followNotice(
        this, m_context.queue, localId, [this] { return notice(); }, [this](const QString &text) { setNotice(text); },
        queuedText, sentText);
}

// Takes the same path as save(), with the event by value for the same reason, but its write has no
// payload.
QCoro::Task<void> CalendarScreen::remove(QJsonObject e)
{
    QPointer<CalendarScreen> self(this);
    m_deleteDialog->setBusy(true);
    // The id comes from the event the dialog held and not from a table row, so rows that moved
    // while the question was open make no difference.
    MutationDescriptor d =
        describedAs(write(u"DELETE"_s, u"DELETE"_s, u"/calendar/"_s + e.value("_id"_L1).toString(), std::nullopt),
                    u"Delete calendar event · "_s + e.value("title"_L1).toString().simplified());
    const RunResult result = co_await m_context.queue->run(std::move(d));
    if (!self)
        co_return;
    m_deleteDialog->setBusy(false);
    if (!result) {
        // The dialog stays open; the refusal shows above the table.
        m_error->setMessage(errorText(result.error(), u"Could not delete the event."_s));
        Q_EMIT writeFinished(false);
        co_return;
    }
    m_deleteDialog->close();
    const bool queued = result.outcome().pending;
    const QString queuedText = u"Deletion will sync when you are back online."_s;
    setNotice(queued ? queuedText : u"Event deleted."_s);
    if (queued)
        followQueued(result.outcome().localId, queuedText, u"Event deleted."_s);
    Q_EMIT writeFinished(true);
    // A kept deletion has changed nothing at the service yet, so there is nothing new to fetch;
    // the queue's changed() signal redraws the table.
    if (!queued)
        co_await load();
}

} // namespace korvex
