// Release versions compare as semantic versions; anything else is not a version at all.
#include "host/SelfUpdater.h"

#include <QtTest>

using namespace korvex;

// Feeds pairs of version strings to SelfUpdater::compareVersions and checks the optional order it
// returns. Each row of the table holds the two strings and the order expected of the first against
// the second. compare() then asks in both directions, so one row also proves that swapping the
// arguments flips the sign.
class SemanticVersionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compare_data();
    void compare();
};

void SemanticVersionTest::compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // The 2 exists in this table alone; compareVersions itself reports such a pair with an empty
    // optional.
    QTest::addColumn<int>("order"); // -1, 0, 1; 2: not comparable

    QTest::newRow("equal") << "1.1.0"
                           << "1.1.0" << 0;
    QTest::newRow("patch") << "1.1.1"
                           << "1.1.0" << 1;
    QTest::newRow("minor beats patch") << "1.2.0"
                                       << "1.1.9" << 1;
    QTest::newRow("major beats minor") << "2.0.0"
                                       << "1.99.99" << 1;
    // As text, "1.10.0" would sort before "1.9.0", because '1' comes before '9'.
    QTest::newRow("numbers, not text") << "1.10.0"
                                       << "1.9.0" << 1;
    QTest::newRow("pre-release before its release") << "1.2.0-rc.1"
                                                    << "1.2.0" << -1;
    QTest::newRow("pre-release after the previous release") << "1.2.0-alpha"
                                                            << "1.1.0" << 1;
    QTest::newRow("numeric identifiers numerically") << "1.2.0-rc.10"
                                                     << "1.2.0-rc.9" << 1;
    QTest::newRow("numeric before alphanumeric") << "1.2.0-1"
                                                 << "1.2.0-alpha" << -1;
    QTest::newRow("more identifiers after equal ones") << "1.2.0-alpha.1"
                                                       << "1.2.0-alpha" << 1;
    QTest::newRow("alphanumeric in ASCII order") << "1.2.0-beta"
                                                 << "1.2.0-alpha" << 1;
    QTest::newRow("build metadata is ignored") << "1.2.0+build.5"
                                               << "1.2.0" << 0;
    // Both patch numbers exceed 4294967295, so a 32-bit integer could hold neither. The larger one
    // has eleven digits against ten.
    QTest::newRow("large numbers") << "1.1.10000000000"
                                   << "1.1.9999999999" << 1;
    // From here on the first string is malformed and the second is a valid 1.1.0, so an empty
    // answer can only come from the first.
    QTest::newRow("leading v") << "v1.2.0"
                               << "1.1.0" << 2;
    QTest::newRow("two parts") << "1.2"
                               << "1.1.0" << 2;
    QTest::newRow("leading zero") << "1.02.0"
                                  << "1.1.0" << 2;
    QTest::newRow("leading zero in a numeric pre-release") << "1.2.0-01"
                                                           << "1.1.0" << 2;
    QTest::newRow("empty") << ""
                           << "1.1.0" << 2;
    QTest::newRow("white space") << " 1.2.0"
                                 << "1.1.0" << 2;
}

void SemanticVersionTest::compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const std::optional<int> forward = SelfUpdater::compareVersions(a, b);
    const std::optional<int> backward = SelfUpdater::compareVersions(b, a);
    // No order exists to compare here, and the optionals must be empty whichever side the
    // malformed string stands on.
    if (order == 2) {
        QVERIFY(!forward);
        QVERIFY(!backward);
        return;
    }
    QVERIFY(forward && backward);
    QCOMPARE(*forward, order);
    QCOMPARE(*backward, -order);
}

QTEST_GUILESS_MAIN(SemanticVersionTest)
#include "SemanticVersionTest.moc"
