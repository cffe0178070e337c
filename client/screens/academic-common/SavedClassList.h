#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex::savedclasslist {

// The students of one class arm, read from the student list this computer keeps (the sign-in copy of
// the directory), for a register or a score sheet built offline before it was ever opened here.
struct ClassList {
    QList<QJsonObject> students; // in the saved list's order
    int listSize = 0;            // students in the saved list
    int schoolSize = 0;          // the school's count the list gives, 0 when it gives none
    bool maybePartial = false;   // the saved list may stop short of the school
};

// The directory keeps what its one read returned (at most this many); a list of that size may stop
// short of the school.
inline constexpr int kDirectoryReadLimit = 500;

// The saved list as kept (a bare array, or the service's answer with its `students` and paging): the
// students with an active enrolment in the arm.
ClassList studentsOfArm(const QJsonValue &savedList, const QString &armId);

// "Ada Grace Obi": first, middle and last names that are present.
QString fullName(const QJsonObject &student);

} // namespace korvex::savedclasslist
