/*
 * Turns a base address, a path and ordered parameters into the final request address, and tells
 * which paths are public. Names and values go through the same encoding, and parameters keep the
 * order they were given in.
 */
#include "ApiAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvex::address {

namespace {

// Absolute means starting with a scheme and "://"; a path with "://" only further on still gets
// the base.
bool isAbsolute(const QString &path)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://"));
    return scheme.match(path).hasMatch();
}

QString paramText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return json::toText(value);
}

const QStringList &publicPaths()
{
    static const QStringList paths = {
        QStringLiteral("/staff/login"),
        QStringLiteral("/staff/forget-password"),
        QStringLiteral("/staff/verify-email-otp"),
        QStringLiteral("/staff/reset-password"),
        QStringLiteral("/staff/refresh-access-token"),
        QStringLiteral("/public"),
    };
    return paths;
}

} // namespace

QString encodeValue(const QString &value)
{
    // The unreserved marks of a URI component stay as they are; the service reads ":", "$" and
    // "," literally, and a space travels as "+".
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'():$,"));
    // A real plus sign has already become "%2B", so the two stay distinct: "a+b c" gives
    // "a%2Bb+c".
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

QString build(const QString &baseUrl, const QString &path, const OrderedRecord &params)
{
    QString address;
    if (isAbsolute(path)) {
        address = path;
    } else {
        QString base = baseUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        qsizetype start = 0;
        while (start < path.size() && path.at(start) == QLatin1Char('/'))
            ++start;
        address = base + QLatin1Char('/') + path.mid(start);
    }
    // Cut before the parameters are added, since anything after "#" would count as part of the
    // fragment.
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        address.truncate(hash);

    QStringList pairs;
    for (const auto &[name, value] : params) {
        // Null and undefined leave the parameter out, while an empty string is sent as "name=".
        if (value.isNull() || value.isUndefined())
            continue;
        pairs.append(encodeValue(name) + QLatin1Char('=') + encodeValue(paramText(value)));
    }
    // A path that already carries a query is continued with "&" instead of a second "?".
    if (!pairs.isEmpty())
        address += (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + pairs.join(u'&');
    return address;
}

bool isPublicPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    for (const QString &p : publicPaths()) {
        if (path.contains(p))
            return true;
    }
    return false;
}

} // namespace korvex::address
