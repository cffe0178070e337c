// The shape table against the sandbox: every endpoint it names is read from the service as is,
// and an answer of the wrong shape served by the service is refused and leaves the copy on the
// device as it was.
#include "SyncFixture.h"

#include "data/AnswerShapes.h"
#include "data/ApiClient.h"
#include "data/OfflineCache.h"

#include <QJsonObject>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

// Each test signs in its own client, while the sandbox is started once and shared.
class AnswerShapesSandboxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sandbox.start()); }
    void init()
    {
        // The sandbox has to be up first. Resetting its controls then drops any prepared answer
        // that an earlier test set but did not use up, which would otherwise be served to the next
        // one.
        QVERIFY(m_sandbox.up());
        QVERIFY(m_sandbox.resetControls());
    }

    void theServicesAnswersFit()
    {
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::directorEmail()));
        for (const answershapes::Shape &shape : answershapes::table()) {
            // A pattern with a star stands for many paths and cannot be requested as it is.
            if (shape.pattern.contains(u'*'))
                continue;
            RequestOptions options;
            options.params = {{u"limit"_s, 100}};
            const ApiResult result = awaitTask(client.data->apiClient()->get(shape.pattern, options));
            // The message is built so that error() is asked only of a result that failed.
            QVERIFY2(result.ok(),
                     qPrintable(shape.pattern + u": "_s + (result.ok() ? QString() : result.error().message)));
        }
    }

    void wrongShapesFromTheServiceAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        for (const QString &path :
             {u"/schools/dashboard/overview"_s, u"/student"_s, u"/school-settings"_s, u"/inventory"_s}) {
            // Both rows are valid JSON and are served with status 200, so only the check of the
            // shape can refuse them.
            QTest::addRow("%s: data null", qPrintable(path)) << path << QJsonObject{{u"data"_s, QJsonValue()}};
            QTest::addRow("%s: only a message", qPrintable(path)) << path << QJsonObject{{u"message"_s, u"ok"_s}};
        }
    }

    void wrongShapesFromTheServiceAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        SyncClient client(m_sandbox);
        QVERIFY(client.signIn(m_sandbox, SandboxProcess::directorEmail()));
        ApiClient *api = client.data->apiClient();
        OfflineCache *cache = client.data->offlineCache();
        // The key is built from the path and no parameters, exactly as the reads below are made;
        // another set of parameters would look up a different copy.
        const QString key = OfflineCache::keyFor(path, {});
        // A good answer has to be stored first, or there would be no copy to protect.
        QVERIFY(awaitTask(api->get(path)).ok());
        const std::optional<CachedResponse> good = cache->getExact(key);
        QVERIFY(good);

        // Replaces one answer for this path.
        QVERIFY(m_sandbox.failNext(path, 1, 200, body));
        const ApiResult wrong = awaitTask(api->get(path));
        QVERIFY(!wrong.ok());
        // The error must be told apart from a failed request: the service did answer, but its
        // answer could not be used.
        QVERIFY(isUnreadableAnswer(wrong.error()));
        const std::optional<CachedResponse> kept = cache->getExact(key);
        QVERIFY(kept);
        QCOMPARE(kept->data, good->data);
    }

private:
    SandboxProcess m_sandbox;
};

QTEST_GUILESS_MAIN(AnswerShapesSandboxTest)
#include "AnswerShapesSandboxTest.moc"
