// Which addresses external opening hands to the operating system. Every widget that shows a link
// goes through this one rule, so it is tested as a table of addresses.
#include "host/Host.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The rule runs first as a free function, one table row at a time, and then through
// Host::openExternal, whose false result is how a widget learns that an address was refused.
class ExternalOpeningTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << u"https://files.korvex.app/notice.pdf"_s << true;
        QTest::newRow("http") << u"http://example.org/a"_s << true;
        QTest::newRow("mailto") << u"mailto:bursar@school.ng"_s << true;
        QTest::newRow("tel") << u"tel:+2348012345678"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("relative path") << u"/assets/logo.png"_s << false;
        // Capitals and a leading space are refused because the address is matched as it stands,
        // neither lowered nor trimmed; a caller with typed text must tidy it first.
        QTest::newRow("scheme in capitals") << u"HTTPS://example.org"_s << false;
        QTest::newRow("leading space") << u" https://example.org"_s << false;
        QTest::newRow("ftp") << u"ftp://example.org/f"_s << false;
        QTest::newRow("custom scheme") << u"korvex://restart"_s << false;
        // For https the two slashes belong to the match, while mailto and tel above are accepted
        // without them.
        QTest::newRow("scheme only, no slashes") << u"https:example.org"_s << false;
    }
    void rule()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        QCOMPARE(korvex::isExternallyOpenable(address), opened);
    }

    void refusedAddressesNeverReachTheSystem()
    {
        korvex::Host host;
        // Only refused addresses are used here, since an accepted one would ask the desktop to
        // open it during the test run.
        QVERIFY(!host.openExternal(QString()));
        QVERIFY(!host.openExternal(u"file:///etc/passwd"_s));
    }
};

QTEST_GUILESS_MAIN(ExternalOpeningTest)
#include "ExternalOpeningTest.moc"
