/*
 * Shows a short list of upcoming calendar events on a card, with a button that asks for the
 * calendar to be opened. A coroutine fetches the events into m_events, and show picks those to
 * display for m_today and rebuilds the rows. Keeping the whole fetched list lets setToday choose
 * again without another request.
 */
#include "UpcomingEventsPanel.h"
#include "ElidedLabel.h"

#include "CalendarDates.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/Roles.h"
#include "data/SessionStore.h"
#include "kit/PlainText.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

UpcomingEventsPanel::UpcomingEventsPanel(const ScreenContext &context, QWidget *parent)
    : QFrame(parent), m_ctx(context), m_today(QDate::currentDate())
{
    setObjectName(u"upcomingEvents"_s);
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(u"Upcoming events"_s, this);
    title->setProperty("heading", true);
    auto *open = new QPushButton(u"School Calendar"_s, this);
    open->setProperty("secondary", true);
    head->addWidget(title, 1);
    head->addWidget(open);
    layout->addLayout(head);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    layout->addLayout(m_rows);
    m_empty = new QLabel(u"No upcoming events."_s, this);
    m_empty->setProperty("hint", true);
    layout->addWidget(m_empty);
    connect(open, &QPushButton::clicked, this, &UpcomingEventsPanel::openCalendarRequested);
    // The calendar tab is offered to management only; others just read the list.
    const auto user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    // With no session or no signed-in user the button stays hidden.
    open->setVisible(user && roles::isOneOf(roles::roleOf(*user), roles::MANAGEMENT_ROLES));
    reload();
}

void UpcomingEventsPanel::setToday(const QDate &today)
{
    m_today = today;
    show(m_events);
}

// Without an API client nothing is requested and loaded() is not emitted.
void UpcomingEventsPanel::reload()
{
    if (m_ctx.api)
        QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> UpcomingEventsPanel::load()
{
    QPointer<UpcomingEventsPanel> self(this);
    const quint64 ticket = m_guard.next();
    // The same request as the calendar screen's and the sync's prefetch, so offline it has an answer.
    const ApiResult result = co_await m_ctx.api->get(u"/calendar"_s);
    // The panel may be gone after the wait, so self is tested before the guard, which is a member.
    // When reloads overlap, only the newest one's answer is used, whichever arrives first.
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    // Set after a failed request too; the events fetched earlier are then kept and shown again.
    m_loaded = true;
    if (result) {
        const QJsonValue body = result.response().data;
        // The list may be the body itself or sit under "data". Anything that is not an array reads
        // as an empty list.
        const QJsonValue list = body.isArray() ? body : json::member(body, u"data"_s);
        m_events.clear();
        for (const QJsonValue &v : list.toArray())
            m_events.append(v.toObject());
    }
    show(m_events);
    // Emitted after the rows are rebuilt, so listeners find the new list in place.
    Q_EMIT loaded();
}

void UpcomingEventsPanel::show(const QList<QJsonObject> &events)
{
    // takeAt only hands the item over, so both the row widget and its layout item must be deleted
    // here; the row takes its labels with it.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = calendar::upcoming(events, m_today, kShown);
    for (const QJsonObject &e : m_shown) {
        auto *row = new QWidget(this);
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        auto *when = plainLabel(calendar::rangeText(e), row);
        when->setProperty("hint", true);
        // Each row has its own layout, so this shared minimum is what lines the titles up, as long
        // as the date text fits in 220 px.
        when->setMinimumWidth(220);
        // A title may run to 120 characters: it is shortened to the room left, whole in its tooltip.
        auto *what = new ElidedLabel(e.value("title"_L1).toString(), row);
        auto *type = plainLabel(calendar::categoryLabel(e.value("category"_L1).toString()), row);
        type->setProperty("badge", true);
        l->addWidget(when);
        l->addWidget(what, 1);
        l->addWidget(type);
        m_rows->addWidget(row);
    }
    m_empty->setVisible(m_shown.isEmpty());
}

} // namespace korvex
