#pragma once

#include "MutationDescriptor.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How the replay tells whether a record changed since a queued write was made, and how the user's
// choice becomes the write that is sent. A record is compared row by row: the students of a
// register (their mark) or of a score sheet (their scores), the fields of an edited record.
namespace korvex::replaycheck {

inline const QString kRegister = QStringLiteral("register");
inline const QString kScoreSheet = QStringLiteral("scoreSheet");
inline const QString kRecord = QStringLiteral("record");
// A record the service reads only in a list (BasedOn::recordId names it): compared as a record.
inline const QString kListItem = QStringLiteral("listItem");
inline bool comparedAsRecord(const QString &kind)
{
    return kind == kRecord || kind == kListItem;
}

// What an answer says of the record: a read of it, or an accepted write that returns it.
struct Found {
    bool exists = false;
    QString version;    // takenAt / updatedAt; empty when the answer gave none
    QJsonObject record; // the answer's `data`
};
Found found(const QString &kind, const QJsonValue &body);
// The same for the record a write was based on: a list item is looked up by its id. One the list
// does not hold (on a later page, say) is told as a record without a time.
Found found(const BasedOn &base, const QJsonValue &body);

// The rows of a record, by row key: {studentId: status}, {registrationNumber: {firstCA, ...}},
// {field: value}. mine: of the queued write's payload; theirs: of a record the service answered,
// limited for a record to the fields the write sends.
QJsonObject mineRows(const MutationDescriptor &d);
QJsonObject theirRows(const BasedOn &base, const QJsonObject &record, const QJsonObject &mine);
// The record as it stands once the write is accepted: what it was based on, with the write's rows.
QJsonObject rowsAfter(const MutationDescriptor &d);

enum class Verdict {
    Unchanged,  // send it: nothing another person did would be overwritten
    Changed,    // the record changed since, and the write would overwrite some of it
    CannotTell, // the service gives no time, and the rows alone do not show it is safe
};
Verdict compare(const MutationDescriptor &d, const Found &now);

// One row of a conflict, side by side.
struct Row {
    enum class Take {
        Same,   // both say the same
        Theirs, // mine is blank or unchanged from what it was based on
        Mine,   // theirs is unchanged
        Ask,    // both changed it, differently
    };
    QString key;
    QString label; // the student's name, or the field's name
    QJsonValue base, mine, theirs;
    Take take = Take::Same;
};
// Rows in the write's order, then the service's rows the write does not name.
QList<Row> conflictRows(const QueuedMutation &m);
int differingRows(const QList<Row> &rows);

// The write that sends the merge: each row as its Take says, and for the rows to ask, mine where
// the answer is true, theirs where it is false. None while a row to ask has no answer.
std::optional<QJsonValue> mergedPayload(const QueuedMutation &m, const QHash<QString, bool> &mineWhereAsked);

// A row's value in words: "Present", "15 · 12 · 40", a field's text; "—" for blank.
QString valueText(const QString &kind, const QJsonValue &value);
// The heading of a conflict's row labels and values: "Student", "Field".
QString rowHeading(const QString &kind);

} // namespace korvex::replaycheck
