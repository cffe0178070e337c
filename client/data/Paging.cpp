/*
 * Reads a paged list one page after another and joins the items into one array, stopping at the
 * first later page that fails or holds no list. The helpers walk JSON by key path: listPath finds
 * the array in the first answer, and the same path later serves to put the joined array back into
 * a copy of that body. That copy, with its page counts reduced to one, goes to the client's
 * offline store along with the cache generation read before the first request.
 */
#include "Paging.h"

#include "Json.h"

#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// A service that announces absurd page counts still ends; the list then says it is partial.
constexpr int kMaxPages = 1000;

using KeyPath = QStringList;

// An empty path yields root itself. A missing key, or a step into something that is not an object,
// yields undefined, so callers need only test the type of the result.
QJsonValue valueAt(const QJsonValue &root, const KeyPath &path)
{
    QJsonValue v = root;
    for (const QString &k : path) {
        if (!v.isObject())
            return QJsonValue(QJsonValue::Undefined);
        v = v.toObject().value(k);
    }
    return v;
}

// Rebuilds the objects along the path from the inside out, because toObject() gives a copy. A
// level that is missing or not an object becomes a new object, and an empty path replaces root
// whole, as for a body that is a bare array.
QJsonValue withValueAt(const QJsonValue &root, const KeyPath &path, qsizetype from, const QJsonValue &value)
{
    if (from >= path.size())
        return value;
    QJsonObject o = root.toObject();
    o.insert(path.at(from), withValueAt(o.value(path.at(from)), path, from + 1, value));
    return o;
}

// Where the list lives inside the body: under the `data` wrapper first (as json::payload picks it),
// then from the body itself.
std::optional<KeyPath> listPath(const QJsonValue &body, const QString &listKey)
{
    const KeyPath relative = listKey.isEmpty() ? KeyPath() : listKey.split(QLatin1Char('.'));
    // With listKey "students" and a `data` wrapper the order is data.students, then students; with
    // an empty listKey it is data, then the body itself. The first one holding an array wins.
    QList<KeyPath> candidates;
    if (json::truthy(json::member(body, u"data"_s)))
        candidates.append(KeyPath{u"data"_s} + relative);
    candidates.append(relative);
    for (const KeyPath &p : std::as_const(candidates)) {
        if (valueAt(body, p).isArray())
            return p;
    }
    return std::nullopt;
}

int pagesOf(const PageShape &shape, const QJsonValue &body)
{
    const QJsonValue payload = json::payload(body);
    const auto read = shape.totalPages ? shape.totalPages : paging::defaultTotalPages;
    // The body is read too because the count may stand beside `data` instead of inside it.
    int n = read(payload);
    if (payload != body)
        n = std::max(n, read(body));
    return n;
}

int numberAt(const QJsonValue &v)
{
    const double d = json::toNumber(v);
    // The upper bound keeps the conversion inside int's range, and NaN fails both comparisons. 0
    // means no usable count; 2.7 becomes 2.
    return d >= 1 && d <= 1e9 ? int(d) : 0;
}

// The stored copy is one page holding every item, so a later reader sees a list with nothing after it.
QJsonValue asSinglePage(QJsonValue body)
{
    // Both places are patched: pagesOf keeps the larger count, so with the default reader a 5 left
    // in either one would make an offline read report the list as incomplete.
    for (const KeyPath &p : {KeyPath{u"pagination"_s}, KeyPath{u"data"_s, u"pagination"_s}}) {
        const QJsonValue meta = valueAt(body, p);
        if (!meta.isObject() || !meta.toObject().contains(u"totalPages"_s))
            continue;
        QJsonObject m = meta.toObject();
        m.insert(u"totalPages"_s, 1);
        m.insert(u"page"_s, 1);
        body = withValueAt(body, p, 0, m);
    }
    if (body.isObject() && body.toObject().contains(u"totalPages"_s)) {
        QJsonObject o = body.toObject();
        o.insert(u"totalPages"_s, 1);
        body = o;
    }
    return body;
}

OrderedRecord withPage(OrderedRecord params, const QString &name, int page)
{
    // Replacing the value where it stands keeps the order of the parameters.
    for (auto &[k, v] : params) {
        if (k == name) {
            v = page;
            return params;
        }
    }
    params.append({name, page});
    return params;
}

} // namespace

namespace paging {

int defaultTotalPages(const QJsonValue &payload)
{
    const int nested = numberAt(json::member(json::member(payload, u"pagination"_s), u"totalPages"_s));
    return nested > 0 ? nested : numberAt(json::member(payload, u"totalPages"_s));
}

std::optional<QJsonArray> listIn(const QJsonValue &body, const QString &listKey)
{
    const std::optional<KeyPath> p = listPath(body, listKey);
    if (!p)
        return std::nullopt;
    return valueAt(body, *p).toArray();
}

} // namespace paging

QCoro::Task<AllPages> readAllPages(ApiClient *api, QString path, RequestOptions first, PageShape shape)
{
    AllPages out;
    // Taken before the first wait, so that storeOffline is given the generation in which the read
    // began.
    const quint64 generation = api->cacheGeneration();
    const OrderedRecord firstParams = first.params;
    const ApiResult firstResult = co_await api->get(path, first);
    if (!firstResult.ok()) {
        out.error = firstResult.error();
        co_return out;
    }
    const ApiResponse &firstResponse = firstResult.response();
    const QJsonValue body = firstResponse.data;
    out.firstPayload = json::payload(body);
    out.fromOfflineCache = firstResponse.fromOfflineCache();
    out.offlineApproximate = firstResponse.offlineApproximate();
    const std::optional<KeyPath> at = listPath(body, shape.listKey);
    if (!at) {
        ApiError e;
        e.code = u"ERR_BAD_RESPONSE"_s;
        e.message = u"The service sent an answer this app cannot read"_s;
        e.response = firstResponse;
        e.config = firstResponse.config;
        out.error = std::move(e);
        co_return out;
    }
    out.items = valueAt(body, *at).toArray();
    out.pagesRead = 1;
    // No announced count (0) is taken as a single page, which makes such a list complete.
    out.totalPages = std::max(1, pagesOf(shape, body));

    if (out.fromOfflineCache) {
        // Offline nothing more can be read: what the cache holds is the whole story.
        out.complete = !out.offlineApproximate && out.totalPages <= 1;
        co_return out;
    }

    // With 1500 pages announced the loop ends after page 1000, and 1000 < 1500 leaves complete
    // false.
    const int last = std::min(out.totalPages, kMaxPages);
    for (int page = 2; page <= last; ++page) {
        RequestOptions next = first;
        next.params = withPage(firstParams, shape.pageParam, page);
        // Later pages are neither cached on their own nor answered from another page's copy.
        next.bypassCache = true;
        const ApiResult r = co_await api->get(path, next);
        if (!r.ok())
            break;
        const std::optional<QJsonArray> items = paging::listIn(r.response().data, shape.listKey);
        if (!items)
            break;
        for (const QJsonValue &v : *items)
            out.items.append(v);
        ++out.pagesRead;
    }
    out.complete = out.pagesRead >= out.totalPages;
    // A partial list is not stored, since asSinglePage would present it as whole. A first request
    // that bypasses the cache keeps the joined list out of it as well.
    if (out.complete && out.pagesRead > 1 && !first.bypassCache)
        api->storeOffline(path, firstParams, asSinglePage(withValueAt(body, *at, 0, out.items)), generation);
    co_return out;
}

} // namespace korvex
