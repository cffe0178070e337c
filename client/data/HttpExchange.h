#pragma once

#include "ApiTypes.h"

#include "host/Host.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvex {

class NativeHttpCall;

// Waits for one native HTTP call: collects the head and the body, and cancels the call when
// - the head has not arrived within the timeout;
// - the body stops: nothing arrived for the timeout;
// - the body does not keep pace: after the head, the exchange may take twice the timeout plus one
//   second for every kMinBytesPerSecond received, so a slow but moving download of a large list
//   still ends, and a server dripping bytes does not hold the caller for ever;
// - the answer is larger than kMaxBodyBytes (announced or read), which is then never stored.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = qint64(50) * 1024 * 1024;
    static constexpr qint64 kMinBytesPerSecond = 4 * 1024;
    static constexpr int kPaceCheckMs = 250;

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
    void onChunk(const QByteArray &chunk);
    void checkPace();
    void stop();
    void signalDone();

    std::unique_ptr<NativeHttpCall> m_call;
    QTimer m_timer;
    QTimer m_pace;
    QElapsedTimer m_sinceHead;
    QElapsedTimer m_sinceBytes;
    int m_timeoutMs;
    bool m_tooLarge = false;
    bool m_doneSignalled = false;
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
