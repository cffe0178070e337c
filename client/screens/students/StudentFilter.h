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

// The loaded students, held compactly: every record as its compact JSON text, one after another in
// one block, read back when a row is shown or a record is asked for, and the lower-cased texts the
// search looks into, likewise in one block, worked out once per load so that a keystroke costs only
// the comparisons. A few large blocks rather than many small allocations: a parsed list (several
// times the size of its text) leaves no small pieces between them when it is dropped, so the memory
// it took can go back to the system. Filtering keeps the service's order.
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
    struct Span {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    struct Entry {
        Span text;         // the record, compact JSON, in m_texts
        Span name;         // "<first> <middle> <last>", lower-cased, in m_search
        Span registration; // lower-cased, in m_search
        int classId = 0;   // in m_classIds
        int gender = 0;    // in m_genders
    };
    bool matchesLowered(const Entry &e, const QString &needle, const QString &classId, const QString &gender) const;

    QByteArray m_texts;
    QString m_search;
    QStringList m_classIds; // each once
    QStringList m_genders;  // lower-cased, each once
    QList<Entry> m_entries;
};

} // namespace korvex
