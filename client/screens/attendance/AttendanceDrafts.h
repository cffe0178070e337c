#pragma once

#include "AttendanceRecords.h"

#include <QHash>
#include <QString>

namespace korvex::attendance {

// Marks made and not saved when the screen went away (its tab left or closed), kept for this run of
// the application only, so that coming back to the same class and day offers them again instead of
// losing them without a word. Keyed by the user, so one user's marks are never offered to another.
class Drafts {
public:
    static Drafts &instance();
    static QString keyOf(const QString &userId, const QString &armId, const QString &date);
    void keep(const QString &key, const QList<RegisterRow> &rows) { m_rows.insert(key, rows); }
    // The kept marks, removed from the keeper.
    std::optional<QList<RegisterRow>> take(const QString &key);
    void drop(const QString &key) { m_rows.remove(key); }

private:
    QHash<QString, QList<RegisterRow>> m_rows;
};

// Puts kept marks back onto a freshly loaded register: only students still on it get their mark.
// Answers how many marks came back.
int restoreMarks(QList<RegisterRow> &rows, const QList<RegisterRow> &kept);

} // namespace korvex::attendance
