/*
 * Keeps the unread number on the bell in step with the signed-in user, the loaded notices and the
 * ids marked read. Notices come either from load() or from a list announced through the read hub;
 * both replace m_notices and end in recount(), which sets the text and visibility. followUser()
 * sets the user and the read state that the other paths test first, so a change of user starts
 * there.
 */
#include "NotificationBellCount.h"

#include "NotificationReadState.h"
#include "ShellSync.h"

#include "data/ApiClient.h"
#include "data/DataChanges.h"
#include "data/DataLayer.h"
#include "data/Json.h"
#include "data/SessionStore.h"
#include "kit/ListQuery.h"

#include <QJsonArray>
#include <QPushButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

NotificationBellCount::NotificationBellCount(const ScreenContext &context, QPushButton *bell)
    : QLabel(bell), m_ctx(context)
{
    setObjectName(u"bellCount"_s);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
    move(bell->width() - 18, 2);
    hide();
    connect(NotificationReadHub::instance(), &NotificationReadHub::listLoaded, this,
            [this](const QString &key, const QList<QJsonObject> &notices) {
                // Without a user m_read is null, and a list loaded for another user fails the key
                // test.
                if (m_read && key == m_read->key()) {
                    m_notices = notices;
                    recount();
                }
            });
    if (m_ctx.session)
        connect(m_ctx.session, &SessionStore::changed, this, &NotificationBellCount::followUser);
    // New notices arrive with every sync pass, and with every replayed write of notices (another user's
    // as much as this one's): the number follows them without the notification screen being opened.
    m_follow.setSingleShot(true);
    m_follow.setInterval(50);
    connect(&m_follow, &QTimer::timeout, this, &NotificationBellCount::reload);
    if (DataChanges *changes = m_ctx.sync && m_ctx.sync->service() ? m_ctx.sync->service()->changes() : nullptr) {
        connect(changes, &DataChanges::changed, this, [this](const DataChanges::Change &change) {
            // Reconnection is followed by a push and a sync pass, which tell it again.
            const bool replayed =
                change.reason == DataChanges::Reason::Replayed || change.reason == DataChanges::Reason::Refused;
            // Starting a running timer restarts it, so a burst of changes leads to one reload, 50
            // ms after the last of them.
            if (change.reason == DataChanges::Reason::SyncedDown ||
                (replayed && DataChanges::touches(change, {u"/notification"_s})))
                m_follow.start();
        });
    }
    followUser();
}

void NotificationBellCount::followUser()
{
    const auto user = m_ctx.session ? m_ctx.session->state().user : std::nullopt;
    const QString id = user ? user->value("_id"_L1).toString() : QString();
    // An unchanged user keeps the notices and read state. Both tests are needed: a user without an
    // _id has the same empty id as nobody.
    if (m_hasUser == user.has_value() && id == m_userId)
        return;
    m_hasUser = user.has_value();
    m_userId = id;
    m_notices.clear();
    delete m_read;
    m_read = nullptr;
    if (m_hasUser) {
        m_read = new NotificationReadState(m_ctx.data ? m_ctx.data->localStorage() : nullptr, m_userId, this);
        connect(m_read, &NotificationReadState::changed, this, &NotificationBellCount::recount);
        reload();
    }
    // The notices were just cleared, so the old user's number goes at once instead of waiting for
    // the answer.
    recount();
}

void NotificationBellCount::reload()
{
    if (m_hasUser && m_ctx.api)
        QCoro::connect(load(), this, [] {});
}

QCoro::Task<void> NotificationBellCount::load()
{
    QPointer<NotificationBellCount> self(this);
    const quint64 ticket = m_guard.next();
    const QString userId = m_userId;
    // The same request as the notification screen's, so offline it is answered from the same cache entry.
    const ApiResult result = co_await m_ctx.api->get(u"/notification"_s, limitOf(100));
    // The widget may be gone after the wait, so self is tested before members are touched. Signing
    // out takes no new ticket, which is why the user id is compared as well. A failed request
    // keeps the previous notices.
    if (!self || !m_guard.isLatest(ticket) || userId != m_userId || !result)
        co_return;
    m_notices.clear();
    const QJsonValue list = json::member(json::member(result.response().data, u"data"_s), u"notifications"_s);
    for (const QJsonValue &v : list.toArray())
        m_notices.append(v.toObject());
    recount();
}

void NotificationBellCount::recount()
{
    const int n = m_read ? m_read->unreadCount(m_notices) : 0;
    // With 100 unread the label reads 99+, while countChanged carries 100.
    setText(n > 99 ? u"99+"_s : QString::number(n));
    adjustSize();
    setVisible(n > 0);
    raise();
    if (n != m_count) {
        m_count = n;
        Q_EMIT countChanged(n);
    }
}

} // namespace korvex
