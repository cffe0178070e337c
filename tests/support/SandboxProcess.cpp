/*
 * Launches the sandbox service as a child process and talks to it over HTTP on two loopback ports,
 * one for the API and one for test controls. start() learns both port numbers from the service's
 * standard output, and the base URLs are built from them, so no request makes sense before it has
 * succeeded. API requests go through call() and test commands through control(); both end in
 * send(), which turns the blocking exchange into a Reply.
 */
#include "SandboxProcess.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>

namespace korvex::test {

namespace {
constexpr int kStartTimeoutMs = 20000;
constexpr int kControlTimeoutMs = 5000;

// Wraps the body in an array so that a bare scalar parses as well: true becomes [true] and gives
// true. The size test rejects a body such as 1,2, which the brackets would turn into a valid array
// of two.
QJsonValue parseJson(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue::Undefined;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError || doc.array().size() != 1)
        return QJsonValue::Undefined;
    return doc.array().first();
}

// Follows JavaScript's notion of truth: false, 0, an empty string, null and undefined are false,
// while an empty array or object is true.
bool truthy(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0;
    case QJsonValue::String:
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}
} // namespace

QJsonValue SandboxProcess::Reply::payload() const
{
    const QJsonValue data = json.toObject().value(QStringLiteral("data"));
    // An empty array in data is therefore returned as the payload, while data of 0 or null, or no
    // data at all, gives the whole body.
    return truthy(data) ? data : json;
}

QByteArray SandboxProcess::Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

SandboxProcess::SandboxProcess() = default;

SandboxProcess::~SandboxProcess()
{
    stop();
}

// Returns once both ports are known. A service that is still running is stopped first, so one
// object can be started again, and the options are kept for the signIn() that takes only an
// e-mail. After a failure no process is left.
bool SandboxProcess::start(const Options &o)
{
    stop();
    m_options = o;
    m_stdout.clear();
    m_apiPort = m_controlPort = 0;
    const QString bin = qEnvironmentVariable("KORVEX_SANDBOX_BIN");
    if (bin.isEmpty()) {
        qWarning("SandboxProcess: KORVEX_SANDBOX_BIN is not set");
        return false;
    }
    // Port 0 lets the system choose a free port, so tests can run side by side; the numbers chosen
    // are read back from the output below.
    QStringList args{QStringLiteral("--port"),          QStringLiteral("0"),
                     QStringLiteral("--control-port"),  QStringLiteral("0"),
                     QStringLiteral("--demo-password"), o.demoPassword,
                     QStringLiteral("--token-ttl"),     QString::number(o.tokenTtlSeconds)};
    if (o.seedDemo)
        args << QStringLiteral("--seed") << QStringLiteral("demo");
    if (!o.dataFile.isEmpty())
        args << QStringLiteral("--data") << o.dataFile;
    args << o.extraArgs;

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // A test that crashes takes its service with it: left running, the service would hold the test's
    // output open and the run would wait for the test's timeout instead of reporting the crash.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_process->start(bin, args);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        qWarning("SandboxProcess: cannot start %s: %s", qPrintable(bin), qPrintable(m_process->errorString()));
        m_process.reset();
        return false;
    }
    // With the multiline option, ^ and $ match at the ends of each line, so the port lines are
    // found among other output. An api line with :40123/api/v1 at its end gives 40123.
    static const QRegularExpression apiLine(QStringLiteral("^api http://127\\.0\\.0\\.1:(\\d+)/api/v1$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression controlLine(QStringLiteral("^control http://127\\.0\\.0\\.1:(\\d+)$"),
                                                QRegularExpression::MultilineOption);
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && (m_apiPort == 0 || m_controlPort == 0)) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        m_process->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        m_stdout += m_process->readAllStandardOutput();
        // All output so far is searched again in each round, so the two lines may come in either
        // order or in separate reads.
        const QString text = QString::fromUtf8(m_stdout);
        if (auto m = apiLine.match(text); m.hasMatch())
            m_apiPort = m.captured(1).toInt();
        if (auto m = controlLine.match(text); m.hasMatch())
            m_controlPort = m.captured(1).toInt();
    }
    if (m_apiPort == 0 || m_controlPort == 0) {
        qWarning("SandboxProcess: the service did not report its ports; output:\n%s", m_stdout.constData());
        stop();
        return false;
    }
    return true;
}

// Ends the service with SIGTERM, which gives it the chance to clean up, and kills it if it is
// still there after 10 s. The ports and the collected output stay, so output() can be read
// afterwards; the next start() clears them.
void SandboxProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_stdout += m_process->readAllStandardOutput();
    m_process.reset();
}

bool SandboxProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString SandboxProcess::apiBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_apiPort);
}

QString SandboxProcess::controlBaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_controlPort);
}

// Makes one request and blocks in a local event loop until the reply finishes. The timer aborts a
// late reply, and abort() emits finished too, so the one connection to quit() ends the loop in
// both cases.
SandboxProcess::Reply SandboxProcess::send(const QByteArray &method, const QString &url, const QByteArray &body,
                                           const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs) const
{
    // A fresh manager per call: no connection is reused, so a test sees exactly what one new client sees.
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setRawHeader("Accept", "application/json, text/plain, */*");
    // Set after the defaults, so a caller's own Accept or Content-Type replaces them.
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that is already finished would emit nothing more, and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    Reply out;
    // Without an HTTP answer the attribute is empty and toInt() gives 0. A 404 keeps its status
    // and leaves networkError empty.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.json = parseJson(out.body);
    out.headers = reply->rawHeaderPairs();
    if (out.status == 0)
        out.networkError = reply->errorString();
    delete reply;
    return out;
}

SandboxProcess::Reply SandboxProcess::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                                           const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers,
                                           int timeoutMs) const
{
    // Numbers, booleans, null and undefined leave this empty, so the request goes out without a
    // body.
    QByteArray raw;
    if (body.isObject())
        raw = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        raw = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (body.isString())
        raw = body.toString().toUtf8(); // sent as given, so tests can send malformed text
    auto all = headers;
    // Appended last, so that the token wins over an Authorization header passed in headers.
    if (!token.isEmpty())
        all.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return send(method, apiBaseUrl() + p, raw, all, timeoutMs);
}

// Sends a command to the control port rather than the API port, so up() can still get through
// while the API refuses connections. An empty object is sent as no body.
SandboxProcess::Reply SandboxProcess::control(const QByteArray &method, const QString &path,
                                              const QJsonObject &body) const
{
    const QByteArray raw = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(method, controlBaseUrl() + path, raw, {}, kControlTimeoutMs);
}

bool SandboxProcess::down()
{
    return control("POST", QStringLiteral("/__sandbox/down")).status == 200;
}

bool SandboxProcess::up()
{
    return control("POST", QStringLiteral("/__sandbox/up")).status == 200;
}

bool SandboxProcess::setDelay(int ms, const QString &path)
{
    QJsonObject body{{QStringLiteral("ms"), ms}};
    if (!path.isEmpty())
        body.insert(QStringLiteral("path"), path);
    return control("POST", QStringLiteral("/__sandbox/delay"), body).status == 200;
}

bool SandboxProcess::failNext(const QString &path, int count, int status, const QJsonObject &body)
{
    QJsonObject b{{QStringLiteral("path"), path}, {QStringLiteral("count"), count}, {QStringLiteral("status"), status}};
    if (!body.isEmpty())
        b.insert(QStringLiteral("body"), body);
    return control("POST", QStringLiteral("/__sandbox/fail-next"), b).status == 200;
}

// Uses the same command as failNext(), with the number of requests to let pass added: after 2 and
// count 1 make the third request fail.
bool SandboxProcess::failNextAfter(const QString &path, int after, int count, int status)
{
    const QJsonObject b{{QStringLiteral("path"), path}, {QStringLiteral("count"), count},
                        {QStringLiteral("status"), status}, {QStringLiteral("after"), after}};
    return control("POST", QStringLiteral("/__sandbox/fail-next"), b).status == 200;
}

bool SandboxProcess::insertRecords(const QString &collection, const QJsonArray &records)
{
    const QJsonObject b{{QStringLiteral("collection"), collection}, {QStringLiteral("records"), records}};
    return control("POST", QStringLiteral("/__sandbox/records"), b).status == 200;
}

bool SandboxProcess::dropNext(const QString &path)
{
    return control("POST", QStringLiteral("/__sandbox/drop-next"), QJsonObject{{QStringLiteral("path"), path}})
               .status == 200;
}

bool SandboxProcess::resetControls()
{
    return control("POST", QStringLiteral("/__sandbox/reset")).status == 200;
}

QJsonArray SandboxProcess::requestLog() const
{
    return control("GET", QStringLiteral("/__sandbox/log")).object().value(QStringLiteral("requests")).toArray();
}

bool SandboxProcess::clearLog()
{
    return control("POST", QStringLiteral("/__sandbox/log/clear")).status == 200;
}

void SandboxProcess::settle(int quietMs) const
{
    // Starts at -1 so that no first reading can match, which makes two rounds the least. Log sizes
    // of 3, 5 and 5 return after the third round. A log that keeps growing ends the wait after 50
    // rounds, at least 3 s with the default 60 ms, and the caller is not told.
    qsizetype seen = -1;
    for (int round = 0; round < 50; ++round) {
        QTest::qWait(quietMs);
        const qsizetype now = requestLog().size();
        if (now == seen)
            return;
        seen = now;
    }
}

QString SandboxProcess::signIn(const QString &email, const QString &password)
{
    const Reply r = call("POST", QStringLiteral("/staff/login"),
                         QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    // A refused sign-in leaves the refresh token of the last successful one in place.
    if (r.status != 200)
        return {};
    const QJsonObject p = r.payload().toObject();
    m_lastRefreshToken = p.value(QStringLiteral("refresh_token")).toString();
    return p.value(QStringLiteral("token")).toString();
}

// The functions from here on return constant addresses. The signIn() that takes only an e-mail
// pairs one with the password that start() passed as --demo-password.
QString SandboxProcess::directorEmail()
{
    return QStringLiteral("director@sunriseheights.example");
}
QString SandboxProcess::principalEmail()
{
    return QStringLiteral("principal@sunriseheights.example");
}
QString SandboxProcess::headMasterEmail()
{
    return QStringLiteral("headmaster@sunriseheights.example");
}
QString SandboxProcess::headMistressEmail()
{
    return QStringLiteral("headmistress@sunriseheights.example");
}
QString SandboxProcess::adminOfficerEmail()
{
    return QStringLiteral("admin@sunriseheights.example");
}
QString SandboxProcess::examOfficerEmail()
{
    return QStringLiteral("exams@sunriseheights.example");
}
QString SandboxProcess::financeEmail()
{
    return QStringLiteral("finance@sunriseheights.example");
}
QString SandboxProcess::teacherEmail()
{
    return QStringLiteral("teacher@sunriseheights.example");
}
QString SandboxProcess::nonAcademicEmail()
{
    return QStringLiteral("nonacademic@sunriseheights.example");
}
QString SandboxProcess::mustChangePasswordEmail()
{
    return QStringLiteral("newteacher@sunriseheights.example");
}
QString SandboxProcess::branchDirectorEmail()
{
    return QStringLiteral("lekki.director@sunriseheights.example");
}

} // namespace korvex::test
