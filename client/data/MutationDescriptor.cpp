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
    const QString kind = capitalised(descriptor.operation.toLower());
    const QString area = areaOf(descriptor.path);
    if (area.isEmpty())
        return kind.isEmpty() ? u"Change"_s : kind;
    return kind.isEmpty() ? area : kind + u" · "_s + area;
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
