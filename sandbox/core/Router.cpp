/*
 * Holds the route table and picks the route for a method and path, and lets handlers read the role
 * and school of the signed-in staff member. Patterns and request paths are cut by the same
 * splitPath(), so they compare segment by segment. match() does not check access or roles; it
 * hands back the route that carries them.
 */
#include "Router.h"

namespace korvex::sandbox {

QString ApiContext::role() const
{
    return staff.value(QStringLiteral("staffType")).toString().toLower();
}

QString ApiContext::schoolId() const
{
    const QJsonValue school = staff.value(QStringLiteral("school"));
    // The school may be embedded as an object or stored as a bare id; both give the id.
    return school.isObject() ? school.toObject().value(QStringLiteral("_id")).toString() : school.toString();
}

static QStringList splitPath(const QString &path)
{
    // Empty parts are dropped, so "/student/" and "student" are the same path.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

Route &Router::add(const QByteArray &method, const QString &pattern, RouteHandler handler, Access access)
{
    m_routes.append(Route{method, splitPath(pattern), access, {}, std::move(handler)});
    // The reference points into m_routes, and a later add() may move the elements, so use it
    // before adding another route.
    return m_routes.last();
}

Route &Router::add(const QByteArray &method, const QString &pattern, const QStringList &roles, RouteHandler handler)
{
    Route &r = add(method, pattern, std::move(handler));
    r.roles = roles;
    return r;
}

Router::Match Router::match(const QByteArray &method, const QString &path) const
{
    const QStringList parts = splitPath(path);
    Match best;
    int bestLiterals = -1;
    for (const Route &r : m_routes) {
        if (r.segments.size() != parts.size())
            continue;
        QHash<QString, QString> params;
        bool ok = true;
        int literals = 0;
        for (int i = 0; i < parts.size() && ok; ++i) {
            const QString &seg = r.segments.at(i);
            if (seg.startsWith(QLatin1Char(':')))
                params.insert(seg.mid(1), parts.at(i));
            else if (seg == parts.at(i))
                ++literals;
            else
                ok = false;
        }
        if (!ok)
            continue;
        // Set when the path fits but the method does not. It can be true alongside a found route,
        // so look at route first.
        if (r.method != method) {
            best.pathKnown = true;
            continue;
        }
        // A literal segment beats a parameter: /student/stats before /student/:id.
        if (literals > bestLiterals) {
            // Only a higher count replaces the best so far, so of two equally literal routes the
            // one added first wins.
            bestLiterals = literals;
            best.route = &r;
            best.params = params;
        }
    }
    return best;
}

} // namespace korvex::sandbox
