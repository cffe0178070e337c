#pragma once

#include "data/JsonRows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex {

// The directory's search and filters. "ALL" lets every class or gender through.
struct StudentFilter {
    static inline const QString kAll = QStringLiteral("ALL");

    QString search;
    QString classId = kAll;
    QString gender = kAll;

    bool operator==(const StudentFilter &) const = default;
};

// The loaded students with the lower-cased texts the search looks into, worked out once per load so
// that a keystroke costs only the comparisons. The students themselves stay in their JsonRows
// (shared with whoever handed them over); filtering keeps the service's order.
class StudentIndex {
public:
    void reset(const JsonRows &students);

    qsizetype size() const { return m_entries.size(); }
    QJsonObject student(qsizetype i) const { return m_students.at(i); }
    QJsonArray students() const { return m_students.toArray(); }
    const JsonRows &rows() const { return m_students; }

    bool matches(qsizetype i, const StudentFilter &filter) const;
    // Positions of the matching students, in load order.
    QList<qsizetype> filter(const StudentFilter &filter) const;

private:
    struct Entry {
        QString name;         // "<first> <middle> <last>", lower-cased
        QString registration; // lower-cased
        QString classId;      // shared by the students of one arm
        QString gender;       // lower-cased, shared
    };
    static bool matchesLowered(const Entry &e, const QString &needle, const QString &classId, const QString &gender);

    JsonRows m_students;
    QList<Entry> m_entries;
};

} // namespace korvex
