#pragma once

#include "ApiTypes.h"

#include "host/Host.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvex {

class NativeHttpCall;

// Waits for one native HTTP call: collects the head and the body, and cancels the call when the
// head has not arrived within the timeout (reading the body is not timed).
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(std::unique_ptr<NativeHttpCall> call, int timeoutMs);
    ~HttpExchange() override;

    // Sends nothing itself: awaits the call handed over and turns it into a result. A timeout
    // fails with timeoutCode ("ERR_NETWORK" through the host, "ECONNABORTED" without it).
    static QCoro::Task<ApiResult> await(std::unique_ptr<NativeHttpCall> call, ApiRequest request, int timeoutMs,
                                        QString timeoutCode);

Q_SIGNALS:
    void done();

private:
    void onFailed(const QString &message);

    std::unique_ptr<NativeHttpCall> m_call;
    QTimer m_timer;
    int m_timeoutMs;
    bool m_finished = false;
    bool m_started = false;
    bool m_timedOut = false;
    int m_status = 0;
    QString m_statusText;
    HeaderList m_headers;
    QByteArray m_body;
    QString m_failure;
};

} // namespace korvex
