#pragma once

#include "ScreenContext.h"

#include "kit/LatestRequest.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace korvex {

class NotificationReadState;

// The red number on the top bar's bell: how many of the signed-in user's notices (the first 100, as the
// notification screen loads them) this user has not read on this computer. Hidden at 0.
class NotificationBellCount : public QLabel {
    Q_OBJECT
public:
    NotificationBellCount(const ScreenContext &context, QPushButton *bell);

    int count() const { return m_count; }

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    void countChanged(int count);

private:
    void followUser();
    void recount();
    QCoro::Task<void> load();

    ScreenContext m_ctx;
    QString m_userId;
    bool m_hasUser = false;
    NotificationReadState *m_read = nullptr;
    QList<QJsonObject> m_notices;
    LatestRequest m_guard;
    int m_count = 0;
    QTimer m_follow; // gathers the changes that arrive together into one read
};

} // namespace korvex
