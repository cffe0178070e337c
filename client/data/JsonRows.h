#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSharedData>

namespace korvex {

// A long list of records held compactly: each record as its compact JSON text, all in one buffer,
// decoded one at a time when asked for. A parsed record takes five to six times the memory of its
// text (a school group's directory of 20,000 students took 100 MB parsed, 18 MB as text).
//
// A list starts from its parsed form and is turned into text a slice at a time (compactSome), so a
// large list can be shown at once and compacted in the event loop's quiet moments; until then the
// records not yet compacted are answered from the parsed list, which is let go once all are text.
// Copies share one list (and its compaction), so the screen and its model hold it once.
class JsonRows {
public:
    JsonRows();
    // Elements that are not records count as empty records, as QJsonValue::toObject reads them.
    JsonRows(const QJsonArray &parsed); // NOLINT(google-explicit-constructor): a parsed list is a list of rows

    qsizetype size() const { return d->size; }
    bool isEmpty() const { return d->size == 0; }
    QJsonObject at(qsizetype i) const;
    QJsonArray toArray() const;

    // Turns up to `count` more records into text; true when every record is text (the parsed list
    // then released).
    bool compactSome(qsizetype count);
    bool isCompact() const { return d->ends.size() == d->size; }
    // Bytes of JSON text held (the compacted part).
    qsizetype textBytes() const { return d->text.size(); }
    // Whether this and other are the same list (copies of one another).
    bool sharesWith(const JsonRows &other) const { return d == other.d; }
    // How many JsonRows share this list (a compaction under way holds one).
    int holders() const { return d->ref.loadRelaxed(); }

private:
    struct Data : QSharedData {
        qsizetype size = 0;
        QJsonArray parsed;     // the records not yet compacted are read here
        QByteArray text;       // the compacted records' text, one after another
        QList<qsizetype> ends; // where each compacted record's text ends
    };
    QExplicitlySharedDataPointer<Data> d;
};

} // namespace korvex
