// The image loader against a real HTTP server on loopback: what it sends, what it refuses, and what it
// still answers once the server is gone.
#include "kit/RemoteImageLoader.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// The buffer writes straight into the local array, so the PNG never touches the disk.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage logo()
{
    // Blue with a white 16 x 16 square in the top left corner: pixel (40, 20) is blue and (4, 4)
    // is white, which the tests use to tell a correct decode from a merely right-sized one.
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(QColor(0x00, 0x12, 0xBF));
    QPainter p(&image);
    p.fillRect(0, 0, 16, 16, Qt::white);
    return image;
}

// Noise does not compress, so the file stays as large as asked.
QByteArray largePng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, rng->generate());
    return pngOf(image);
}

// A small HTTP/1.1 server: answers each path as the test set it, keeps every request head it received.
class ImageServer : public QObject {
public:
    // Tests fill this by position, so the order of the fields matters: {big, 200, false} is a
    // body, a status and no announced length.
    struct Answer {
        QByteArray body;
        int status = 200;
        bool announceLength = true; // false: the body ends when the connection closes
        bool hang = false;          // never answer
    };

    // Keyed by the path exactly as it stands in the request line, with its leading slash. A path
    // not set here is answered with 404.
    QHash<QByteArray, Answer> answers;
    // Counting these is how the tests prove that a request was, or was not, made.
    QList<QByteArray> heads;

    // Port 0 lets the system pick a free port, so runs side by side do not collide; url() reads
    // the chosen port back.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    void close() { m_server.close(); }
    QUrl url(const char *path) const
    {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(QLatin1String(path)));
    }

    ImageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    void read(QTcpSocket *socket)
    {
        // A request head may arrive in several pieces, so they are collected per socket until the
        // blank line that ends it.
        QByteArray &buffered = m_pending[socket];
        buffered += socket->readAll();
        const qsizetype end = buffered.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Copied out first, because `buffered` refers to the entry in m_pending and must not be
        // used once that entry is removed.
        const QByteArray head = buffered.left(end);
        m_pending.remove(socket);
        heads << head;
        // "GET /logo.png HTTP/1.1" split at the spaces has the path at index 1; a malformed line
        // gives an empty path instead of an out-of-range access.
        const QByteArray path = head.split(' ').value(1);
        const Answer answer = answers.value(path, Answer{"not here", 404});
        // The head is already recorded, so an unanswered request still counts, and the socket
        // stays open to keep the client waiting.
        if (answer.hang)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: image/png\r\n";
        if (answer.announceLength)
            response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n" + answer.body;
        socket->write(response);
        // Closes only after the written data has been sent, so a large body is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Waits by running the event loop. The server lives on this same thread, so a wait that blocked
// the thread would keep it from ever answering.
QImage loadNow(RemoteImageLoader &loader, const QUrl &url)
{
    return QCoro::waitFor(loader.load(url));
}

// 65,536 bytes and 800 ms: ample for the small logo, yet quick to exceed in the failure tests.
// Limits not set here keep their defaults.
RemoteImageLoader::Limits smallLimits()
{
    RemoteImageLoader::Limits limits;
    limits.maxBytes = 64 * 1024;
    limits.timeoutMs = 800;
    return limits;
}

} // namespace

class RemoteImageLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void fetchesPlainWithoutCredentials();
    void refusesOtherSchemesWithoutARequest_data();
    void refusesOtherSchemesWithoutARequest();
    void abandonsAnswersBeyondTheCap_data();
    void abandonsAnswersBeyondTheCap();
    void refusesPicturesTooLargeToDecode();
    void givesUpOnASilentServer();
    void failedAnswersGiveNullImage();
    void deviceCopyServedWhenTheServerIsGone();

private:
    std::unique_ptr<ImageServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test and each data row, giving a new server and an empty directory. The checks
// for no requests and no files depend on that.
void RemoteImageLoaderTest::init()
{
    m_server = std::make_unique<ImageServer>();
    QVERIFY(m_server->listen());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void RemoteImageLoaderTest::fetchesPlainWithoutCredentials()
{
    m_server->answers["/logo.png"] = {pngOf(logo())};
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    const QImage image = loadNow(loader, m_server->url("/logo.png"));
    QCOMPARE(image.size(), QSize(64, 32));
    QCOMPARE(image.pixelColor(40, 20), QColor(0x00, 0x12, 0xBF));
    QCOMPARE(m_server->heads.size(), 1);
    // Header names are case-insensitive, so the head is lowered before it is searched.
    const QByteArray head = m_server->heads.first().toLower();
    QVERIFY(head.startsWith("get /logo.png "));
    QVERIFY2(!head.contains("authorization:"), head.constData());
    QVERIFY2(!head.contains("cookie:"), head.constData());
}

void RemoteImageLoaderTest::refusesOtherSchemesWithoutARequest_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << u"file:///etc/hostname"_s;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/logo.png"_s;
    QTest::newRow("data") << u"data:image/png;base64,iVBORw0KGgo="_s;
    QTest::newRow("relative") << u"/logo.png"_s;
    QTest::newRow("empty") << u""_s;
}

void RemoteImageLoaderTest::refusesOtherSchemesWithoutARequest()
{
    QFETCH(QString, address);
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    QVERIFY(!RemoteImageLoader::isFetchable(QUrl(address)));
    QVERIFY(loadNow(loader, QUrl(address)).isNull());
    QVERIFY(m_server->heads.isEmpty());
    // A refused address must leave no trace in the loader's directory either.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void RemoteImageLoaderTest::abandonsAnswersBeyondTheCap_data()
{
    QTest::addColumn<bool>("announceLength");
    // With a length the excess can be seen from the header; without one it shows only as the body
    // arrives.
    QTest::newRow("announced length") << true;
    QTest::newRow("length not announced") << false;
}

void RemoteImageLoaderTest::abandonsAnswersBeyondTheCap()
{
    QFETCH(bool, announceLength);
    const QByteArray big = largePng(320);
    // The noise holds about 320 x 320 x 3 = 307,200 bytes, well past twice the cap of 65,536. This
    // and the decode check below leave size as the only reason for refusal.
    QVERIFY(big.size() > 2 * smallLimits().maxBytes);
    QVERIFY(!QImage::fromData(big).isNull());
    m_server->answers["/big.png"] = {big, 200, announceLength};
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    QVERIFY(loadNow(loader, m_server->url("/big.png")).isNull());
    QVERIFY(!loader.cached(m_server->url("/big.png")));
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void RemoteImageLoaderTest::refusesPicturesTooLargeToDecode()
{
    // A few kilobytes of one colour that would decode to a picture far beyond the loader's side limit.
    QImage huge(9000, 10, QImage::Format_Mono);
    huge.fill(0);
    m_server->answers["/wide.png"] = {pngOf(huge)};
    // Rules out the byte cap as the cause, so the refusal must come from the picture's dimensions.
    QVERIFY(m_server->answers["/wide.png"].body.size() < smallLimits().maxBytes);
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    QVERIFY(loadNow(loader, m_server->url("/wide.png")).isNull());
    QCOMPARE(m_server->heads.size(), 1);
}

void RemoteImageLoaderTest::givesUpOnASilentServer()
{
    m_server->answers["/slow.png"] = {{}, 200, true, true};
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    // The task is kept and polled rather than awaited directly, so a loader that never gives up
    // fails the test after 30 seconds instead of hanging it.
    QCoro::Task<QImage> task = loader.load(m_server->url("/slow.png"));
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 30000);
    QVERIFY(QCoro::waitFor(std::move(task)).isNull());
    QCOMPARE(m_server->heads.size(), 1);
}

void RemoteImageLoaderTest::failedAnswersGiveNullImage()
{
    // The body is a valid picture, so only the status can cause the refusal. The next answer is
    // the reverse: status 200 and an image content type, but a body that does not decode.
    m_server->answers["/gone.png"] = {pngOf(logo()), 404};
    m_server->answers["/text.png"] = {"<html>not a picture</html>"};
    RemoteImageLoader loader(m_dir->path(), smallLimits());
    QVERIFY(loadNow(loader, m_server->url("/gone.png")).isNull());
    QVERIFY(loadNow(loader, m_server->url("/text.png")).isNull());
    QVERIFY(!loader.cached(m_server->url("/gone.png")));
}

void RemoteImageLoaderTest::deviceCopyServedWhenTheServerIsGone()
{
    m_server->answers["/logo.png"] = {pngOf(logo())};
    // Taken while the server listens, since serverPort() returns 0 after close() and the address
    // would no longer match the stored copy.
    const QUrl url = m_server->url("/logo.png");
    {
        // This loader ends with the block, so only the files in the directory can carry the
        // picture over to the next one.
        RemoteImageLoader loader(m_dir->path(), smallLimits());
        QVERIFY(!loader.cached(url));
        QVERIFY(!loadNow(loader, url).isNull());
    }
    m_server->close(); // connections are refused from now on
    // Forgets the first fetch, so the later check covers the offline loader alone.
    m_server->heads.clear();

    // A later run of the application, offline.
    RemoteImageLoader offline(m_dir->path(), smallLimits());
    const std::optional<QImage> printed = offline.cached(url);
    QVERIFY(printed);
    QCOMPARE(printed->size(), QSize(64, 32));
    const QImage loaded = loadNow(offline, url);
    QCOMPARE(loaded.size(), QSize(64, 32));
    QCOMPARE(loaded.pixelColor(4, 4), QColor(Qt::white));
    QVERIFY(m_server->heads.isEmpty());
    // An address never fetched has no copy to fall back on, so it gives no cached picture and a
    // null image.
    QVERIFY(!offline.cached(m_server->url("/other.png")));
    QVERIFY(loadNow(offline, m_server->url("/other.png")).isNull());
}

QTEST_MAIN(RemoteImageLoaderTest)
#include "RemoteImageLoaderTest.moc"
