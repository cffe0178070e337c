// Throughput and latency of the sandbox under the client's heaviest regular load: the full prefetch
// list of a sync-down pass, sent the way the sync service sends it (batches of four at a time), from
// several clients at once.

#include "SandboxProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using korvex::test::SandboxProcess;

namespace {

// Nineteen entries, so a pass takes five batches and the last one holds three requests.
const QStringList kPrefetch = {
    "/session?limit=100",
    "/term?limit=100",
    "/section?limit=100",
    "/class?limit=200",
    "/subject?limit=200",
    "/student?limit=500",
    "/subject-class/get?limit=200",
    "/notification?limit=100",
    "/complain/school",
    "/school-settings",
    "/exam-settings",
    "/attendance/my-classes",
    "/staff?limit=300",
    "/result/results?limit=200",
    "/schoolfees?limit=100",
    "/payment/get-all-school-fees-transaction?limit=200",
    "/expenses?limit=200",
    "/inventory?limit=500",
    "/calendar",
};
constexpr int kBatch = 4;

struct Sample {
    QString path;
    double ms;
    int status;
};

// One client: its own connection pool, one pass after another, four requests in flight per batch.
class Client : public QObject {
public:
    // All clients append to the one vector behind samples, which must outlive them. No lock is
    // needed because all replies are handled on the thread that runs the event loop.
    Client(QString base, QString token, int rounds, std::vector<Sample> *samples, std::function<void()> done)
        : m_base(std::move(base)), m_token(std::move(token)), m_rounds(rounds), m_samples(samples),
          m_done(std::move(done))
    {
    }

    void start() { nextBatch(); }

private:
    // Must run only when no request of the previous batch is open, since it overwrites m_pending.
    // At the end of the list it wraps to the first path and counts a pass; after the last pass it
    // calls m_done and sends nothing more.
    void nextBatch()
    {
        if (m_index >= kPrefetch.size()) {
            m_index = 0;
            if (++m_round >= m_rounds) {
                m_done();
                return;
            }
        }
        const int end = std::min<int>(m_index + kBatch, int(kPrefetch.size()));
        // Set before the first send, so the count covers the whole batch before a reply can lower
        // it. With m_index at 16, end is 19 and three replies are awaited.
        m_pending = end - m_index;
        for (int i = m_index; i < end; ++i)
            send(kPrefetch.at(i));
        m_index = end;
    }

    void send(const QString &path)
    {
        QNetworkRequest req{QUrl(m_base + path)};
        req.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        req.setRawHeader("Accept", "application/json, text/plain, */*");
        // Shared because the handler runs after send has returned. The clock starts before get, so
        // time a request spends queued inside the access manager counts as latency.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        QNetworkReply *reply = m_nam.get(req);
        connect(reply, &QNetworkReply::finished, this, [this, reply, timer, path] {
            reply->readAll();
            // A request that got no HTTP answer has no status attribute; toInt then gives 0 and
            // main counts it as a failure.
            m_samples->push_back({path, timer->nsecsElapsed() / 1e6,
                                  reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()});
            reply->deleteLater();
            // finished also comes after an error, so a failed request still counts down its batch.
            // The slowest reply of a batch decides when the next one starts.
            if (--m_pending == 0)
                nextBatch();
        });
    }

    QNetworkAccessManager m_nam;
    QString m_base, m_token;
    int m_rounds, m_round = 0, m_index = 0, m_pending = 0;
    std::vector<Sample> *m_samples;
    std::function<void()> m_done;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const int clients = argc > 2 ? std::max(1, atoi(argv[2])) : 4;
    if (qEnvironmentVariableIsEmpty("KORVEX_SANDBOX_BIN"))
        qputenv("KORVEX_SANDBOX_BIN", KORVEX_SANDBOX_DEFAULT_BIN);

    SandboxProcess sandbox;
    if (!sandbox.start()) {
        std::fprintf(stderr, "cannot start the sandbox\n");
        return 1;
    }
    // A director's pass: every row of the list applies.
    QStringList tokens;
    for (int c = 0; c < clients; ++c)
        tokens.append(sandbox.signIn(SandboxProcess::directorEmail()));

    std::vector<Sample> samples;
    // Room for every sample up front, 50 * 4 * 19 = 3800 with the defaults, so the vector doesn't
    // reallocate during the measured run.
    samples.reserve(size_t(rounds * clients * kPrefetch.size()));
    int running = clients;
    std::vector<std::unique_ptr<Client>> pool;
    // The callback refers to running, a local of main that lives until after exec returns. The
    // last client to finish ends the loop.
    for (int c = 0; c < clients; ++c)
        pool.push_back(std::make_unique<Client>(sandbox.apiBaseUrl(), tokens.at(c), rounds, &samples, [&] {
            if (--running == 0)
                QCoreApplication::quit();
        }));
    QElapsedTimer wall;
    wall.start();
    for (auto &client : pool)
        client->start();
    app.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;

    std::vector<double> all;
    QMap<QString, std::vector<double>> byPath;
    int failures = 0;
    for (const Sample &s : samples) {
        all.push_back(s.ms);
        byPath[s.path].push_back(s.ms);
        failures += s.status != 200;
    }
    std::printf("sandbox prefetch benchmark: %d clients x %d passes x %lld requests (batches of %d)\n", clients, rounds,
                static_cast<long long>(kPrefetch.size()), kBatch);
    std::printf("  requests            %zu (%d not 200)\n", all.size(), failures);
    std::printf("  wall time           %.2f s\n", seconds);
    std::printf("  throughput          %.0f requests/s\n", double(all.size()) / seconds);
    std::printf("  latency median      %.2f ms\n", percentile(all, 0.5));
    std::printf("  latency p99         %.2f ms\n", percentile(all, 0.99));
    // One signed-in client sends one full list per 5-minute pass.
    const double oneClientRate = double(kPrefetch.size()) / 300.0;
    std::printf("  ratio to one client's sync load (%.3f req/s)   %.0fx\n", oneClientRate,
                double(all.size()) / seconds / oneClientRate);
    std::printf("  per endpoint (median / p99 ms):\n");
    for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
        std::printf("    %-52s %7.2f / %7.2f\n", qPrintable(it.key()), percentile(it.value(), 0.5),
                    percentile(it.value(), 0.99));
    sandbox.stop();
    return failures == 0 ? 0 : 1;
}
