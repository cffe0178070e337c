#pragma once

#include "http/HttpMessage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace korvex::sandbox {

class DocumentStore;
class HttpEndpoint;

// The failure switches tests use to make the network misbehave for real. Paths are API paths below
// /api/v1, matched exactly, without the query.
class Controls {
public:
    struct Failure {
        int remaining = 0;
        int status = 500;
        QJsonObject body;
        int after = 0; // requests let through before the first failure
    };

    int delayFor(const QString &path) const; // milliseconds; the path's own delay wins over the global one
    std::optional<HttpResponse> takeFailure(const QString &path);
    bool takeDrop(const QString &path); // consumes one pending drop of a write to path
    // An HTTP client that loses its connection before any answer sends the same request again at
    // once (Qt 6 does, once). That resend of a dropped write is dropped too, unapplied, so that the
    // client really sees a lost answer; the write itself was applied once. A later repeat is served.
    void rememberDropped(const HttpRequest &request);
    bool takeResendOfDropped(const HttpRequest &request);

    void record(const HttpRequest &request, const QString &apiPath);
    QJsonArray log() const { return m_log; }

    // The simulated payment provider's charges live in the service's store.
    void setStore(DocumentStore *store) { m_store = store; }

    // The control routes themselves, served on the control port.
    HttpResponse handle(const HttpRequest &request, HttpEndpoint &api);

private:
    HttpResponse setDelay(const QJsonObject &body);
    HttpResponse failNext(const QJsonObject &body);
    HttpResponse dropNext(const QJsonObject &body);
    HttpResponse insertRecords(const QJsonObject &body);
    void reset();

    QHash<QString, int> m_delays; // "" = every request
    QHash<QString, QList<Failure>> m_failures;
    QHash<QString, int> m_drops;
    QByteArray m_droppedFingerprint;
    qint64 m_droppedAt = 0;
    QJsonArray m_log;
    DocumentStore *m_store = nullptr; // the service's records: payments marked paid, staged records
};

QString normaliseApiPath(const QString &path); // accepts "/student", "student" or "/api/v1/student"

} // namespace korvex::sandbox
