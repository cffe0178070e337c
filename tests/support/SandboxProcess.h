#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace korvex::test {

// Runs korvex-sandbox ($KORVEX_SANDBOX_BIN) on free loopback ports for one test, with its test controls.
// Every call blocks (a local event loop with a timeout), which is fine in tests.
class SandboxProcess {
public:
    struct Options {
        bool seedDemo = true;
        QString demoPassword = QStringLiteral("sandbox-pass-1");
        int tokenTtlSeconds = 3600;
        QString dataFile; // empty: a temporary file the service removes at exit
        QStringList extraArgs;
    };

    // One plain HTTP exchange with the API, for tests that talk to the service directly.
    struct Reply {
        int status = 0; // 0: no answer (refused, dropped, timed out)
        QByteArray body;
        QJsonValue json; // the parsed body, or undefined when it is not JSON
        QList<QPair<QByteArray, QByteArray>> headers;
        QString networkError; // set when status is 0

        QJsonObject object() const { return json.toObject(); }
        // The payload the way the client takes it: `data` when present and truthy, else the body.
        QJsonValue payload() const;
        QByteArray header(const QByteArray &name) const;
    };

    SandboxProcess();
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess &) = delete;
    SandboxProcess &operator=(const SandboxProcess &) = delete;

    bool start(const Options &o); // with --port 0 --control-port 0; waits for both ports
    bool start() { return start(Options()); }
    void stop(); // SIGTERM and wait
    bool isRunning() const;

    QString apiBaseUrl() const; // http://127.0.0.1:P/api/v1
    QString controlBaseUrl() const;
    int apiPort() const { return m_apiPort; }
    int controlPort() const { return m_controlPort; }
    QString output() const { return QString::fromUtf8(m_stdout); } // what the service printed

    // Test controls. Paths are API paths below /api/v1, e.g. "/student/create"; false on failure.
    bool down(); // connections to the API port are refused until up()
    bool up();
    bool setDelay(int ms, const QString &path = {}); // empty path: every request; 0 ms removes it
    bool failNext(const QString &path, int count, int status, const QJsonObject &body = {});
    // As failNext, after letting the next `after` requests to path through (a page failing mid-list).
    bool failNextAfter(const QString &path, int after, int count, int status);
    bool dropNext(const QString &path); // the next write to path is applied, then the connection closes unanswered
    // Stores records as given in a collection (data no API route makes in bulk); false when refused.
    bool insertRecords(const QString &collection, const QJsonArray &records);
    bool resetControls();               // removes delays, pending failures and drops
    QJsonArray requestLog() const;      // [{method, path, query, headers, body, time}], oldest first
    bool clearLog();
    // Waits until the service has seen no new request for quietMs (a client's background requests
    // after sign-in, a screen's first loads), so that they stay out of a test's request log.
    void settle(int quietMs = 60) const;

    // API calls. `path` is below /api/v1 and may carry a query ("/student?limit=500").
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = QJsonValue::Undefined,
               const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {},
               int timeoutMs = 15000) const;
    Reply get(const QString &path, const QString &token = {}) const { return call("GET", path, {}, token); }
    QString signIn(const QString &email, const QString &password); // the access token, or empty
    QString signIn(const QString &email) { return signIn(email, m_options.demoPassword); }
    QString lastRefreshToken() const { return m_lastRefreshToken; } // of the last successful signIn

    static QString directorEmail();
    static QString principalEmail();
    static QString headMasterEmail();
    static QString headMistressEmail();
    static QString adminOfficerEmail();
    static QString examOfficerEmail();
    static QString financeEmail();
    static QString teacherEmail();
    static QString nonAcademicEmail();
    static QString mustChangePasswordEmail(); // a teacher whose sign-in answers passwordUpdateRequired true
    static QString branchDirectorEmail();     // director of the second campus; its login answer has no noOfCa

    const Options &options() const { return m_options; }

private:
    Reply control(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const;
    Reply send(const QByteArray &method, const QString &url, const QByteArray &body,
               const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs) const;

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_stdout;
    int m_apiPort = 0;
    int m_controlPort = 0;
    QString m_lastRefreshToken;
};

} // namespace korvex::test
