/*
 * Lets an address out only when its scheme and the part that scheme needs are both present, then
 * passes it percent-encoded to the host; false covers a refused address, a missing host and the
 * host's own refusal.
 */
#include "LinkOpener.h"

#include "host/Host.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

LinkOpener::LinkOpener(Host *host, QObject *parent) : QObject(parent), m_host(host)
{
}

bool LinkOpener::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s)
        return !url.host().isEmpty();
    // These schemes carry their target in the path and have no host, so a bare "mailto:" is
    // refused here.
    if (scheme == u"mailto"_s || scheme == u"tel"_s)
        return !url.path().isEmpty();
    return false;
}

bool LinkOpener::open(const QUrl &url)
{
    if (!isAllowed(url) || !m_host)
        return false;
    return m_host->openExternal(url.toString(QUrl::FullyEncoded));
}

} // namespace korvex
