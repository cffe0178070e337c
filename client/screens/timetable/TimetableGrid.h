#pragma once

#include <QJsonArray>
#include <QWidget>

namespace korvex {

class CardGrid;

// The week as cards, one per school day in day order, each headed by the day and "<n> Periods" and
// listing that day's periods by start time, each with a remove button. Periods of other days are not
// shown (they stay in the list the screen saves).
class TimetableGrid : public QWidget {
    Q_OBJECT
public:
    explicit TimetableGrid(QWidget *parent = nullptr);
    void setPeriods(const QJsonArray &periods);
    // For printing: the same cards without remove buttons.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

Q_SIGNALS:
    // The period at this position of the whole list is to be removed.
    void removeRequested(int position);

private:
    QWidget *dayCard(const QString &day, const QJsonArray &periods);

    CardGrid *m_grid;
    bool m_readOnly = false;
};

} // namespace korvex
