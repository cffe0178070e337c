#include "data/LocalStorage.h"
#include "data/MutationQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// Writes queued while the disk fills up (a file-size limit on the writing process): every write
// acknowledged as pending is on the computer afterwards, every other one was refused in words.
class DiskFullTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesThatDoNotFitAreRefusedAndTheRestKept();
};

void DiskFullTest::writesThatDoNotFitAreRefusedAndTheRestKept()
{
    QTemporaryDir dir;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    // 48 KB per file: the queue outgrows it after a dozen writes of a few kilobytes.
    probe.start(qEnvironmentVariable("KORVEX_DATA_PROBE"),
                {u"filler"_s, dir.path(), u"http://127.0.0.1:1/api/v1"_s, u"49152"_s, u"40"_s});
    QVERIFY(probe.waitForStarted(20000));
    QVERIFY(probe.waitForFinished(120000));
    QCOMPARE(probe.exitCode(), 0);

    QSet<QString> acknowledged;
    int refused = 0;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "ACK") {
            QCOMPARE(parts.value(2), QByteArray("pending"));
            acknowledged.insert(QString::fromUtf8(parts.value(1)));
        } else if (parts.value(0) == "REFUSED") {
            ++refused;
            QCOMPARE(parts.value(2), QByteArray("ERR_LOCAL_STORAGE"));
            QVERIFY2(line.contains("This change could not be saved on this computer: "), line.constData());
        }
    }
    QVERIFY2(refused > 0, "the limit never bit");
    QVERIFY(!acknowledged.isEmpty());
    QCOMPARE(acknowledged.size() + refused, 40);

    // What a restart finds: exactly the acknowledged writes.
    LocalStorage local(dir.filePath(u"local-storage.sqlite"_s));
    MutationQueue queue(&local, nullptr);
    QSet<QString> kept;
    for (const QueuedMutation &m : queue.mutations())
        kept.insert(m.descriptor.payload->toObject().value(u"name"_s).toString());
    QCOMPARE(kept, acknowledged);
}

QTEST_MAIN(DiskFullTest)
#include "DiskFullTest.moc"
