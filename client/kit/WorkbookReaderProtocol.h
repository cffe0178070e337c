#pragma once

#include "Workbook.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <optional>

// How the workbook reader process answers over its standard output: a series of frames, each a kind
// byte, a 4-byte big-endian length and that many bytes. Progress frames come while it reads; the
// last frame is the rows or the reason the workbook was refused. A process that ends without a last
// frame, or with a malformed one, read nothing.
namespace korvex::workbook_protocol {

enum Kind : char {
    Progress = 'P',   // one byte: the share read, 0 to 100
    Rows = 'R',       // JSON: an array of records, each an array of [heading, value] pairs
    Refusal = 'E',    // UTF-8: the reader's own refusal (a limit, a password, not a workbook)
    OutOfMemory = 'M' // the read passed the memory it is allowed
};

inline QByteArray frame(Kind kind, const QByteArray &payload)
{
    QByteArray out(5, '\0');
    out[0] = kind;
    qToBigEndian<quint32>(quint32(payload.size()), out.data() + 1);
    return out + payload;
}

inline QByteArray encodeRows(const WorkbookRows &rows)
{
    QJsonArray list;
    for (const OrderedRecord &record : rows) {
        QJsonArray pairs;
        for (const auto &[heading, value] : record)
            pairs.append(QJsonArray{heading, value});
        list.append(pairs);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

inline std::optional<WorkbookRows> decodeRows(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    WorkbookRows rows;
    const QJsonArray list = doc.array();
    rows.reserve(list.size());
    for (const QJsonValue &r : list) {
        if (!r.isArray())
            return std::nullopt;
        OrderedRecord record;
        for (const QJsonValue &p : r.toArray()) {
            const QJsonArray pair = p.toArray();
            if (pair.size() != 2 || !pair.at(0).isString())
                return std::nullopt;
            record.append({pair.at(0).toString(), pair.at(1)});
        }
        rows.append(std::move(record));
    }
    return rows;
}

// Takes whole frames off the front of `buffer`: answers false once a frame cannot be one.
struct FrameReader {
    static constexpr quint32 kMaxPayload = 1024u * 1024u * 1024u;
    QByteArray buffer;
    template <typename OnFrame> bool take(OnFrame onFrame)
    {
        qsizetype at = 0;
        while (buffer.size() - at >= 5) {
            const char kind = buffer.at(at);
            const quint32 size = qFromBigEndian<quint32>(buffer.constData() + at + 1);
            if (size > kMaxPayload || (kind != Progress && kind != Rows && kind != Refusal && kind != OutOfMemory))
                return false;
            if (buffer.size() - at - 5 < qsizetype(size))
                break;
            onFrame(kind, buffer.mid(at + 5, size));
            at += 5 + qsizetype(size);
        }
        buffer.remove(0, at);
        return true;
    }
};

} // namespace korvex::workbook_protocol
