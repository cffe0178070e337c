#pragma once

#include "kit/Workbook.h"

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

} // namespace subjects

} // namespace korvex
