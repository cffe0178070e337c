#pragma once

#include "ApiClient.h"
#include "ApiTypes.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace korvex {

// How a list the service pages is laid out.
struct PageShape {
    // Where the items are: "" is the payload itself; a dotted path ("students", "data.items") is
    // looked up in the payload (`data` when present) and then in the body as it came.
    QString listKey;
    QString pageParam = QStringLiteral("page"); // the query parameter that names the page (1-based)
    // Reads the number of pages from a page's answer. It is handed the payload and the body as it
    // came, and the larger answer counts. Default: pagination.totalPages, also at the top level.
    std::function<int(const QJsonValue &payload)> totalPages;
};

struct AllPages {
    std::optional<ApiError> error; // the first page failed (nothing else is meaningful then)
    QJsonArray items;              // every item of every page read, in order
    int pagesRead = 0, totalPages = 0;
    bool complete = false; // every page was read
    bool fromOfflineCache = false, offlineApproximate = false;
    QJsonValue firstPayload; // the first page's payload (counts, totals the screen shows)
};

// Reads a paged list to its end. The first request is sent exactly as given (it is page 1), so its
// cache key is the one the prefetch and the screens use; later pages replace or add the page
// parameter and never touch the offline cache. Online, once every page was read, the whole list is
// stored under the first request's key in the first answer's shape (one page holding every item), so
// that an offline read of the first request gets it all. A page that fails after the first leaves
// the list partial (complete false) and the cache as the first page left it.
QCoro::Task<AllPages> readAllPages(ApiClient *api, QString path, RequestOptions first, PageShape shape = {});

namespace paging {
// The pages a payload announces by the default rule (pagination.totalPages or totalPages); 0 when none.
int defaultTotalPages(const QJsonValue &payload);
// The list inside an answer body by the shape's listKey; nullopt when it is not an array there.
std::optional<QJsonArray> listIn(const QJsonValue &body, const QString &listKey);
} // namespace paging

} // namespace korvex
