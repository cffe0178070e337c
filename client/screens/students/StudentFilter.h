#pragma once

#include <QByteArray>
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

// The loaded students, held compactly: each record as its compact JSON text (about a quarter of the
// memory a parsed record takes), read back when a row is shown or a record is asked for, beside the
// lower-cased texts the search looks into, worked out once per load so that a keystroke costs only
// the comparisons. A class's identifier and a gender are held once for all the students that share
// them. Filtering keeps the service's order.
class StudentIndex {
public:
    void reset(const QJsonArray &students);

    qsizetype size() const { return m_entries.size(); }
    // The whole record, read back from its text.
    QJsonObject student(qsizetype i) const;
    QJsonArray students() const;

    bool matches(qsizetype i, const StudentFilter &filter) const;
    // Positions of the matching students, in load order.
    QList<qsizetype> filter(const StudentFilter &filter) const;

private:
    struct Entry {
        QByteArray text;      // the record, compact JSON
        QString name;         // "<first> <middle> <last>", lower-cased
        QString registration; // lower-cased
        QString classId;      // shared between the students of a class
        QString gender;       // lower-cased; shared likewise
    };
    static bool matchesLowered(const Entry &e, const QString &needle, const QString &classId, const QString &gender);

    QList<Entry> m_entries;
};

} // namespace korvex
