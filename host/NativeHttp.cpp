/*
 * Runs HTTP exchanges on one shared network manager and turns each reply's signals into a head,
 * body chunks and a closing finished() or failed(). Fetching builds the request, sends it and
 * attaches the reply to a new call object, whose handlers then do the rest from the event loop.
 * Two flags order the output: no chunk goes out before the head, and once the call is done its
 * handlers and cancel() do nothing more.
 */
#include "host/NativeHttp.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace korvex {

NativeHttpCall::~NativeHttpCall()
{
    if (m_reply) {
        m_reply->disconnect(this);
        // abort() emits finished() synchronously, so the handlers are disconnected first;
        // otherwise one would run on a call that is being destroyed.
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void NativeHttpCall::cancel()
{
    if (m_done)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // Set before the signal, so a slot that calls cancel() again returns at once instead of
    // causing a second failed().
    m_done = true;
    Q_EMIT failed(QStringLiteral("Request cancelled"));
}

void NativeHttpCall::refuse(const QString &message)
{
    if (m_done)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_done = true;
    Q_EMIT failed(message);
}

namespace {
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

void NativeHttpCall::attach(QNetworkReply *reply)
{
    m_reply = reply;
    // Kept from before any hop, because the reply's own address changes as redirects are followed;
    // each target is compared with the original request.
    const QUrl origin = reply->url();
    QObject::connect(reply, &QNetworkReply::redirected, this, [this, origin](const QUrl &target) {
        if (!m_reply)
            return;
        if (NativeHttp::sameOrigin(origin, target)) {
            Q_EMIT m_reply->redirectAllowed();
            return;
        }
        // Set before refuse(), which emits failed() synchronously, so a slot can already read
        // redirectRefused().
        m_redirectRefused = true;
        refuse(QStringLiteral("The service redirected this request to another address (%1)")
                   .arg(target.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                        QUrl::RemoveUserInfo)
                            .toString()));
    });
    // Reports the head at most once, from whichever handler gets there first. Without a status
    // line it leaves m_started false, which the finished handler reads as a failure.
    auto emitHead = [this] {
        if (m_started || !m_reply)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        // A hop of a redirect that is being followed is not the answer.
        if (isRedirectStatus(status.toInt()) && m_reply->hasRawHeader("Location") && !m_reply->isFinished())
            return;
        m_started = true;
        HeaderList headers;
        for (const auto &pair : m_reply->rawHeaderPairs())
            headers.append(pair);
        Q_EMIT responseStarted(status.toInt(),
                               m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                               m_reply->url(), headers);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, emitHead);
    QObject::connect(reply, &QIODevice::readyRead, this, [this, emitHead] {
        emitHead();
        // Checked again because a slot that took the head may have cancelled the call. Bytes that
        // arrive before the head is out stay buffered in the reply for a later read.
        if (m_reply && m_started)
            Q_EMIT bodyChunk(m_reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, emitHead] {
        if (m_done || !m_reply)
            return;
        // The local pointer outlives m_reply, which is cleared below; deleteLater() keeps the
        // reply readable until control returns to the event loop.
        QNetworkReply *r = m_reply;
        emitHead();
        if (m_done) // cancelled by whoever took the head
            return;
        m_done = true;
        m_reply = nullptr;
        r->deleteLater();
        // An HTTP error status is still an answer: only a missing status line is a failure.
        if (!m_started) {
            const QString message = r->errorString();
            Q_EMIT failed(message.isEmpty() ? QStringLiteral("Network Error") : message);
            return;
        }
        const QByteArray rest = r->readAll();
        if (!rest.isEmpty())
            Q_EMIT bodyChunk(rest);
        // Codes below ContentAccessDenied (201) are network and proxy errors. A 404 gives
        // ContentNotFoundError (203) and ends in finished(); a dropped connection gives
        // RemoteHostClosedError (2) and fails.
        if (r->error() != QNetworkReply::NoError && r->error() < QNetworkReply::ContentAccessDenied) {
            // The connection broke after the head arrived: the body is incomplete.
            Q_EMIT failed(r->errorString());
            return;
        }
        Q_EMIT finished();
    });
}

bool NativeHttp::sameOrigin(const QUrl &a, const QUrl &b)
{
    // Fills in the scheme's usual port, so https without a port equals https on 443, but not https
    // on 8443.
    const auto defaultPort = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

NativeHttp::NativeHttp()
{
    // Downloads of update packages (no credentials) follow redirects within the same security
    // level; calls to the service check each redirect themselves (fetch). TLS errors are never ignored.
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

std::unique_ptr<NativeHttpCall> NativeHttp::fetch(const NativeHttpRequest &request)
{
    std::unique_ptr<NativeHttpCall> call(new NativeHttpCall);
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Overrides the manager's policy for this request: each redirect waits until the handler in
    // attach() emits redirectAllowed().
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(kMaxRedirects);
    // An empty but present body still takes the overload with data; only an absent one sends none.
    QNetworkReply *reply = request.body
        ? m_manager.sendCustomRequest(req, request.method, *request.body)
        : m_manager.sendCustomRequest(req, request.method);
    call->attach(reply);
    return call;
}

} // namespace korvex
