/*
 * Keeps a list of records first as a parsed array, then as one compact text with the end offset of
 * each row. Repeated compactSome calls move the rows over in order, and the number of offsets
 * tells at and toArray which form holds a row.
 */
#include "JsonRows.h"

#include <QJsonDocument>

namespace korvex {

JsonRows::JsonRows() : d(new Data)
{
}

JsonRows::JsonRows(const QJsonArray &parsed) : d(new Data)
{
    d->size = parsed.size();
    d->parsed = parsed;
}

QJsonObject JsonRows::at(qsizetype i) const
{
    if (i < 0 || i >= d->size)
        return {};
    if (i >= d->ends.size())
        return d->parsed.at(i).toObject();
    // A row starts where the one before ends: with ends 10 and 25, row 1 is bytes 10 to 24, parsed
    // without copying them first.
    const qsizetype from = i == 0 ? 0 : d->ends.at(i - 1);
    return QJsonDocument::fromJson(QByteArray::fromRawData(d->text.constData() + from, d->ends.at(i) - from)).object();
}

QJsonArray JsonRows::toArray() const
{
    if (d->ends.isEmpty())
        return d->parsed;
    QJsonArray out;
    for (qsizetype i = 0; i < d->size; ++i)
        out.append(at(i));
    return out;
}

bool JsonRows::compactSome(qsizetype count)
{
    Data &data = *d;
    if (data.ends.size() == data.size)
        return true;
    if (data.ends.isEmpty()) {
        // About the size of the text the service sent: a parsed record keeps no more than that.
        data.text.reserve(data.size * 512);
        data.ends.reserve(data.size);
    }
    const qsizetype last = std::min(data.size, data.ends.size() + std::max<qsizetype>(count, 1));
    for (qsizetype i = data.ends.size(); i < last; ++i) {
        data.text += QJsonDocument(data.parsed.at(i).toObject()).toJson(QJsonDocument::Compact);
        data.ends.append(data.text.size());
    }
    if (data.ends.size() < data.size)
        return false;
    // Dropped only once every row has its text, since at still reads the remaining rows from here.
    data.parsed = QJsonArray();
    data.text.squeeze();
    return true;
}

} // namespace korvex
