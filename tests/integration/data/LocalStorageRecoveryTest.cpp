/*
 * Starts the data layer over a local storage file that is damaged or cannot be opened, and checks
 * that work goes on and that the user hears of it. The first test stays in the data layer: the
 * damaged file is moved aside unchanged, a new one takes its place, and queued writes survive a
 * restart. The second puts the application's root widget on top and waits for the report dialog.
 * Both use a transport that answers with network failures and a monitor that starts offline, so
 * writes stay queued.
 */
#include "DataFixture.h"

#include "data/DataLayer.h"
#include "data/LocalStorage.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "shell/AppRoot.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

MutationDescriptor write(const QString &name)
{
    MutationDescriptor d;
    d.feature = u"general"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/section/create"_s;
    d.payload = QJsonObject{{u"name"_s, name}};
    return d;
}

// The layer is handed plain pointers to the transport and the monitor, so both have to outlive it.
// Calling this again with the same directory acts as a restart of the application.
std::unique_ptr<DataLayer> layerOver(const QString &dir, ScriptedTransport *transport, ManualNetworkMonitor *monitor)
{
    DataLayer::Options o;
    o.dataDir = dir;
    o.baseUrl = u"https://service.test/api/v1"_s;
    o.transport = transport;
    return std::make_unique<DataLayer>(nullptr, o, monitor);
}

// The letters A to Z repeat over 8192 bytes; index 26 gives 26 % 26 = 0 and so A again. The result
// is the same on each call, which lets the file kept aside be compared with a second call.
QByteArray garbage()
{
    QByteArray g;
    for (int i = 0; i < 8192; ++i)
        g += char('A' + i % 26);
    return g;
}

} // namespace

class LocalStorageRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedFileIsKeptAsideAndReplaced();
    void theUserIsToldAtStart_data();
    void theUserIsToldAtStart();
};

void LocalStorageRecoveryTest::damagedFileIsKeptAsideAndReplaced()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"local-storage.sqlite"_s);
    {
        // The inner scope closes the file, so its bytes are written out before the layer opens it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage());
    }
    ScriptedTransport transport;
    transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    ManualNetworkMonitor monitor{false};
    auto layer = layerOver(dir.path(), &transport, &monitor);
    LocalStorage *local = layer->localStorage();
    QVERIFY(local->isPersistent());
    QVERIFY(local->wasReplaced());
    QVERIFY(local->startupReport().contains(u"damaged"_s));
    QVERIFY(local->startupReport().contains(u"may not have been sent"_s));
    QFile aside(local->keptAsidePath());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), garbage());

    // Writes made from now on reach the disk again and survive a restart.
    for (const QString &n : {u"After A"_s, u"After B"_s})
        QVERIFY(finish(layer->mutationQueue()->run(write(n))).outcome().pending);
    // Released first on purpose. Assigning alone would build the new layer while the old one still
    // had the file open.
    layer.reset();
    layer = layerOver(dir.path(), &transport, &monitor);
    QVERIFY(!layer->localStorage()->wasReplaced());
    QVERIFY(layer->localStorage()->startupReport().isEmpty());
    QCOMPARE(layer->mutationQueue()->mutations().size(), 2);
}

void LocalStorageRecoveryTest::theUserIsToldAtStart_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("told");
    QTest::newRow("damaged file") << true << u"was damaged"_s;
    QTest::newRow("file that cannot open") << false << u"could not be opened"_s;
}

// The report has to name the right cause: a file that was damaged, or one that could not be opened
// at all.
void LocalStorageRecoveryTest::theUserIsToldAtStart()
{
    QFETCH(bool, damaged);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"local-storage.sqlite"_s);
    if (damaged) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(garbage());
    } else {
        QVERIFY(QDir().mkpath(file)); // a folder where the file belongs
    }
    ScriptedTransport transport;
    transport.setHandler([](const auto &c) { return ScriptedTransport::network(c); });
    ManualNetworkMonitor monitor{false};
    auto layer = layerOver(dir.path(), &transport, &monitor);
    AppRoot::Services services;
    services.data = layer.get();
    // Ten minutes, far beyond the waits below, so no tick falls into the test.
    services.tickIntervalMs = 600000;
    // Declared after the layer it uses, so it is destroyed first.
    AppRoot root(nullptr, services);
    root.resize(1024, 640);
    root.show();
    QMessageBox *report = nullptr;
    // Polled by object name, because the dialog need not exist yet when show() returns.
    QTRY_VERIFY_WITH_TIMEOUT((report = root.findChild<QMessageBox *>(u"localStorageReport"_s)) != nullptr, 5000);
    QVERIFY2(report->text().contains(told), qPrintable(report->text()));
    QTRY_VERIFY_WITH_TIMEOUT(report->isVisible(), 5000);
    report->accept();
}

QTEST_MAIN(LocalStorageRecoveryTest)
#include "LocalStorageRecoveryTest.moc"
