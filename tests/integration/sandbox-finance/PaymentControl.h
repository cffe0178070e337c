#pragma once

#include "SandboxProcess.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace korvex::test {

// Plays the payer at the sandbox's simulated payment provider: the checkout of `reference` is paid.
// Answers the control's HTTP status (200 paid, 404 unknown reference, 0 no answer).
inline int markReferencePaid(const SandboxProcess &sandbox, const QString &reference)
{
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(sandbox.controlBaseUrl() + QStringLiteral("/__sandbox/payment-provider/mark-paid"))};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.post(req, QJsonDocument(QJsonObject{{"reference", reference}}).toJson());
    QEventLoop loop;
    QTimer::singleShot(15000, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

} // namespace korvex::test
