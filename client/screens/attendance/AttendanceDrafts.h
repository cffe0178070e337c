#pragma once

#include "AttendanceRecords.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex {
class LocalStorage;
}

namespace korvex::attendance {

// Marks made and not saved when they were set aside (another class or day chosen, the tab left or
// closed), kept on this computer's local storage like the queue, so that they come back when their
// class and day are opened again, after a restart too, instead of being lost without a word. Keyed
// by the user, so one user's marks are never offered to another. Without a storage (a screen built
// alone in a test) they are kept for this run only.
class Drafts {
public:
    explicit Drafts(LocalStorage *storage);
    static QString keyOf(const QString &userId, const QString &armId, const QString &date);
    // armName: the class as the user knows it, for the words the workspace shows about kept drafts.
    void keep(const QString &key, const QList<RegisterRow> &rows, const QString &armName = {});
    // The kept marks, removed from the keeper.
    std::optional<QList<RegisterRow>> take(const QString &key);
    void drop(const QString &key);
    // The keys kept for this user, so that leaving can say what would be lost.
    QStringList keysOf(const QString &userId) const;
    // The arm id and the day a key names.
    static QString armOf(const QString &key);
    static QString dateOf(const QString &key);

private:
    LocalStorage *m_storage;
};

// Puts kept marks back onto a freshly loaded register: only students still on it get their mark.
// Answers how many marks came back.
int restoreMarks(QList<RegisterRow> &rows, const QList<RegisterRow> &kept);

} // namespace korvex::attendance
