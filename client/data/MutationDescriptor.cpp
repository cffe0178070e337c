#include "MutationDescriptor.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace korvex {

MutationDescriptor makeWrite(QString feature, QString operation, QString method, QString path,
                             std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    MutationDescriptor d;
    d.feature = std::move(feature);
    d.operation = std::move(operation);
    d.method = std::move(method);
    d.path = std::move(path);
    d.payload = std::move(payload);
    d.entityId = std::move(entityId);
    return d;
}

namespace {

QString capitalised(QString words)
{
    if (!words.isEmpty())
        words[0] = words.at(0).toUpper();
    return words;
}

// The area a path changes, in words: its first segment without separators.
QString areaOf(const QString &path)
{
    QStringView p(path);
    if (const qsizetype query = p.indexOf(u'?'); query >= 0)
        p = p.left(query);
    while (p.startsWith(u'/'))
        p = p.mid(1);
    if (const qsizetype slash = p.indexOf(u'/'); slash >= 0)
        p = p.left(slash);
    QString area = p.toString();
    area.replace(u'-', u' ').replace(u'_', u' ');
    return capitalised(area);
}

// The name a write's body gives its record, when it has one a person would know it by.
QString nameIn(const std::optional<QJsonValue> &payload)
{
    if (!payload || !payload->isObject())
        return {};
    const QJsonObject body = payload->toObject();
    const QString first = body.value(u"firstName"_s).toString().trimmed();
    const QString last = body.value(u"surname"_s).toString().trimmed();
    if (!first.isEmpty() || !last.isEmpty())
        return (first + u' ' + last).trimmed();
    for (const char *key : {"name", "itemName", "title", "header", "eventName", "subjectName", "className",
                            "branchName", "reason", "message"}) {
        const QJsonValue v = body.value(QLatin1String(key));
        if (v.isString() && !v.toString().trimmed().isEmpty()) {
            QString text = v.toString().simplified();
            if (text.size() > 60)
                text = text.left(59) + u'…';
            return text;
        }
    }
    return {};
}

} // namespace

QString summaryOf(const MutationDescriptor &descriptor)
{
    if (descriptor.displaySnapshot) {
        const QJsonValue &snapshot = *descriptor.displaySnapshot;
        const QString words =
            (snapshot.isString() ? snapshot.toString() : snapshot.toObject().value(u"summary"_s).toString()).trimmed();
        if (!words.isEmpty())
            return words;
    }
    const QString op = descriptor.operation.toUpper();
    const QString kind = op == u"CREATE"_s   ? u"New"_s
                         : op == u"UPDATE"_s ? u"Change"_s
                         : op == u"DELETE"_s ? u"Delete"_s
                         : op == u"RECORD"_s ? u"Record"_s
                                             : u"Change"_s;
    QStringList words{kind};
    if (const QString area = areaOf(descriptor.path); !area.isEmpty())
        words.append(area);
    if (const QString name = nameIn(descriptor.payload); !name.isEmpty())
        words.append(name);
    return words.join(u" · "_s);
}

QJsonValue snapshotSaying(const QString &summary)
{
    return QJsonObject{{u"summary"_s, summary}};
}

MutationDescriptor describedAs(MutationDescriptor descriptor, const QString &summary)
{
    descriptor.displaySnapshot = snapshotSaying(summary);
    return descriptor;
}

} // namespace korvex
