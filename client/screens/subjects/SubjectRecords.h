#pragma once

#include "data/MutationDescriptor.h"
#include "kit/Workbook.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

// A subject of the curriculum, tied to a section (none: it applies to all sections).
struct Subject {
    QString id;
    QString subjectName;
    QString subjectCode;
    QString sectionName; // empty: "All Sections"
    QString status;
    QString createdBy; // the creator's short name, "—" when none
    // "Waiting to sync", "Refused: <reason>": a write of this computer waits for the subject.
    QString waitingMark{};
    bool queuedCreate = false; // added on this computer, not yet made by the service

    bool isActive() const { return status == QLatin1String("active"); }
    QString sectionLabel() const;
    QString badge() const; // two characters of the code, else of the name, upper case
    // "<subjectName> (<subjectCode>)", the code part only when present.
    QString choiceLabel() const;
    static Subject fromJson(const QJsonObject &o);
    static QList<Subject> listFrom(const QJsonValue &items);
};

// An allocation of a subject to a class arm and a teacher for a session and term: what a score
// sheet belongs to.
struct SubjectClass {
    QString id;
    QString subjectId;
    QString subjectName;
    QString subjectCode;
    QString classId; // the arm itself; arms of one level share their code
    QString classCode;
    QString classSubclass;
    QString teacher; // short name, "—" when none
    QString session;
    QString term;
    QString status;
    QString waitingMark{};     // as a subject's
    bool queuedCreate = false; // allocated on this computer: no score sheet yet

    friend bool operator==(const SubjectClass &, const SubjectClass &) = default;

    QString subjectLabel() const; // "<subjectName> (<subjectCode>)"
    QString classLabel() const;   // "<code> <subclass>"
    QString periodLabel() const;  // "<session> / <term>", "—" for a missing one
    QString statusLabel() const;  // "Portal Active" when active, else the status as it is
    // The tab title of its score sheet: "<subjectName> Sheet", "Score Sheet" without a name.
    QString sheetTitle() const;
    static SubjectClass fromJson(const QJsonObject &o);
    // The groups' `classes`, flattened in order.
    static QList<SubjectClass> listFromGroups(const QJsonValue &groups);
    static QJsonArray flatten(const QJsonValue &groups);
    static QList<SubjectClass> listFrom(const QJsonArray &flat);
};

// A row of a curriculum spreadsheet, with the header fallbacks of the import.
struct SubjectImportRow {
    QString subjectName;
    std::optional<QString> subjectCode;
    QString section;

    bool importable() const { return !subjectName.trimmed().isEmpty() && !section.isEmpty(); }
    QJsonObject payload() const;
};

namespace subjects {

// The present ones of firstName and surname joined by a space, "—" without a person.
QString shortName(const QJsonValue &person);
QList<Subject> search(const QList<Subject> &all, const QString &text);
WorkbookRows exportRows(const QList<Subject> &all);
QList<SubjectImportRow> importRows(const WorkbookRows &sheet, const QString &firstSection);
QJsonObject subjectPayload(const QString &title, const QString &code, const QString &section);

// Whether a write kept on this computer changes the subject list / the allocation list.
bool changesSubjects(const QueuedMutation &entry);
bool changesAllocations(const QueuedMutation &entry);
// The subjects (as GET /subject lists them) with the queue's waiting writes laid over them: new
// subjects (one or a sheet of them) first, edits with their section, status switches, each marked.
QJsonArray subjectsWithQueued(const QJsonArray &subjects, const QList<QueuedMutation> &queue);
// The allocations (the groups' `classes`, flattened) with the allocations waiting to be made first,
// in the service's shape: the subject's code, the class arm, the session's and term's names found
// from what is loaded, and the teacher named by the e-mail address the allocation was made with.
QJsonArray allocationsWithQueued(const QJsonArray &allocations, const QList<QueuedMutation> &queue,
                                 const QList<Subject> &subjects, const QJsonArray &arms,
                                 const QList<AcademicSession> &sessions, const QList<AcademicTerm> &terms);

} // namespace subjects

} // namespace korvex
