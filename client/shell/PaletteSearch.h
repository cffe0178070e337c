#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex {

class OfflineCache;

// What the command palette finds besides its commands: students (by name, registration number or
// guardian phone), staff (by name or e-mail), class arms and subjects. It reads the device's copy of
// those lists (the offline cache the API client fills and the sync keeps fresh), so it answers at once,
// online or offline, and never waits on the network.
class PaletteSearch {
public:
    enum class Kind { Student, Staff, Class, Subject };
    struct Hit {
        Kind kind;
        QString title;  // the name as the school writes it
        QString detail; // what tells two of the same name apart
        QJsonObject record;
    };
    struct Found {
        QList<Hit> hits; // at most `perKind` of each kind, students first
        int more = 0;    // further matches not listed
    };

    // Reads the lists again from the device's copy.
    void rebuild(const OfflineCache *cache);
    // Replaces one kind's records (what rebuild does for each list it finds).
    void setRecords(Kind kind, const QJsonArray &records);
    // The records whose name, number, phone or e-mail holds the text, case-insensitively; a text of
    // fewer than two characters finds nothing.
    Found find(const QString &text, int perKind = 5) const;
    qsizetype size() const { return m_entries.size(); }

    // The digits of a phone number as typed or stored, a leading country code 234 read as 0.
    static QString phoneDigits(const QString &phone);

private:
    struct Entry {
        Kind kind;
        QString haystack; // lower case: every text it is found by, separated
        QString digits;   // phone digits, for a typed number
        int record;
    };
    QList<Entry> m_entries;
    QList<Hit> m_records;
};

} // namespace korvex
