/*
 * Helpers that tie store access to the caller's school and read request values. Records saved
 * through stamped carry the school that ownRecord and ownRecords later compare, so a document
 * without it stays invisible to both.
 */
#include "RouteHelpers.h"

#include <QDateTime>

namespace korvex::sandbox {

QJsonObject ownRecord(ApiContext &ctx, const QString &collection, const QString &id)
{
    const QJsonObject doc = ctx.store.get(collection, id);
    return doc.value(QStringLiteral("school")).toString() == ctx.schoolId() ? doc : QJsonObject();
}

QList<QJsonObject> ownRecords(ApiContext &ctx, const QString &collection, const DocumentStore::Predicate &pred)
{
    const QString school = ctx.schoolId();
    return ctx.store.find(collection, [&](const QJsonObject &d) {
        return d.value(QStringLiteral("school")).toString() == school && (!pred || pred(d));
    });
}

QJsonObject stamped(ApiContext &ctx, QJsonObject doc)
{
    doc.insert(QStringLiteral("school"), ctx.schoolId());
    doc.insert(QStringLiteral("createdBy"), ctx.staffId());
    return doc;
}

// A missing key, null, list or object gives an empty string, so callers need only one isEmpty
// check.
QString trimmed(const QJsonObject &body, const QString &key)
{
    const QJsonValue v = body.value(key);
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString().trimmed();
}

// "2024-03-05T10:00" passes; "2024-03-05 10:00" fails, as position 10 must hold a T.
bool isIsoDate(const QString &text)
{
    if (text.size() < 10)
        return false;
    if (QDate::fromString(text.left(10), Qt::ISODate).isValid() && (text.size() == 10 || text.at(10) == 'T'))
        return text.size() == 10 || QDateTime::fromString(text, Qt::ISODateWithMs).isValid() ||
               QDateTime::fromString(text, Qt::ISODate).isValid();
    return false;
}

} // namespace korvex::sandbox
