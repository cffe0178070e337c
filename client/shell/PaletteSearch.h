#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex {

class OfflineCache;

// What the command palette finds besides its commands: students (by name, registration number or
// guardian phone), staff (by name or e-mail), class arms and subjects. It reads the device's copy of
// those lists (the offline cache the API client fills and the sync keeps fresh), so it answers at once,
// online or offline, and never waits on the network.
//
// It holds only what it searches and shows, every text of every record in one buffer; a record itself
// is read back from the device's copy when its hit is chosen (a school group's 20,000 students parsed
// took about 100 MB, their searched texts take a few).
class PaletteSearch {
public:
    enum class Kind { Student, Staff, Class, Subject };
    struct Hit {
        Kind kind;
        QString title;  // the name as the school writes it
        QString detail; // what tells two of the same name apart
        QString id;     // the record's _id
        int entry = -1; // for record()
    };
    struct Found {
        QList<Hit> hits; // at most `perKind` of each kind, students first
        int more = 0;    // further matches not listed
    };

    // Reads the lists again from the device's copy.
    void rebuild(const OfflineCache *cache);
    // The records whose name, number, phone or e-mail holds the text, case-insensitively; a text of
    // fewer than two characters finds nothing.
    Found find(const QString &text, int perKind = 5) const;
    // The hit's whole record as the device's copy holds it now (read back from it); empty when the
    // copy no longer has it.
    QJsonObject record(const Hit &hit) const;
    qsizetype size() const { return m_entries.size(); }
    // Characters held for searching and showing (benchmarks, tests).
    qsizetype textSize() const { return m_text.size(); }

    // The digits of a phone number as typed or stored, a leading country code 234 read as 0.
    static QString phoneDigits(const QString &phone);

private:
    // The texts of an entry lie one after another in m_text from `at`: id, title, detail, the lower
    // case haystack (every text it is found by, separated) and the phone digits; `ends` are where
    // each of them ends.
    enum Part { Id, Title, Detail, Haystack, Digits, Parts };
    struct Entry {
        Kind kind;
        int source;   // in m_sources: the cached answer it was read from
        int position; // its place among that answer's records
        qsizetype at;
        int ends[Parts];
    };
    QStringView part(const Entry &e, Part p) const;
    void add(Kind kind, const QJsonArray &records, int source);

    const OfflineCache *m_cache = nullptr;
    QStringList m_sources;
    QString m_text;
    QList<Entry> m_entries;
};

} // namespace korvex
