#pragma once

#include "host/Host.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkReply;

namespace korvex {

// One native HTTP exchange. Signals arrive on the GUI thread; after finished() or failed() nothing
// more is emitted. Destroying the call cancels it.
class NativeHttpCall : public QObject {
    Q_OBJECT
public:
    ~NativeHttpCall() override;
    virtual void cancel();
    bool isDone() const { return m_done; }

    // The call failed because the service sent it to another address, which is never followed.
    bool redirectRefused() const { return m_redirectRefused; }

Q_SIGNALS:
    void responseStarted(int status, const QString &statusText, const QUrl &finalUrl, const korvex::HeaderList &headers);
    void bodyChunk(const QByteArray &chunk);
    void finished();
    void failed(const QString &message);

protected:
    NativeHttpCall() = default;
    void markDone() { m_done = true; }

private:
    friend class NativeHttp;
    void attach(QNetworkReply *reply);
    void refuse(const QString &message);
    QPointer<QNetworkReply> m_reply;
    bool m_redirectRefused = false;
    bool m_started = false;
    bool m_done = false;
};

// Redirects are followed only within the request's own origin (scheme, host and port), so the
// bearer token never travels to another address; a redirect elsewhere (a captive portal, a moved
// service) fails the call as no answer.
class NativeHttp {
public:
    static constexpr int kMaxRedirects = 5;
    static bool sameOrigin(const QUrl &a, const QUrl &b);

    NativeHttp();
    std::unique_ptr<NativeHttpCall> fetch(const NativeHttpRequest &request);
    QNetworkAccessManager *manager() { return &m_manager; }

private:
    QNetworkAccessManager m_manager;
};

} // namespace korvex
