#pragma once

#include "ScreenContext.h"

#include "kit/LatestRequest.h"

#include <QDate>
#include <QFrame>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace korvex {

// The dashboard's "Upcoming events": the next school calendar events from today on.
class UpcomingEventsPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShown = 5;

    explicit UpcomingEventsPanel(const ScreenContext &context, QWidget *parent = nullptr);

    // The day counted as today (tests fix it).
    void setToday(const QDate &today);
    QList<QJsonObject> shown() const { return m_shown; }
    bool isLoaded() const { return m_loaded; }

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    void loaded();
    void openCalendarRequested();

private:
    void show(const QList<QJsonObject> &events);
    QCoro::Task<void> load();

    ScreenContext m_ctx;
    LatestRequest m_guard;
    QDate m_today;
    QList<QJsonObject> m_events;
    QList<QJsonObject> m_shown;
    bool m_loaded = false;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
};

} // namespace korvex
