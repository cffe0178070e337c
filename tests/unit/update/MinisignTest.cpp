// The minisign format as the real minisign tool writes it: both signature algorithms, the key id,
// the trusted comment, and texts that are not what they claim to be.
#include "host/Minisign.h"
#include "support/ReleaseTools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;

namespace {

// Signs one data file with both algorithms through ReleaseTools, then checks that the Minisign
// parser and verifier accept the results and answer damaged texts with the expected error. The
// fixture is made once in initTestCase(); the row functions and tests that follow read the key,
// data and signatures it left in the members. Keys and signatures travel as the Base64 of a whole
// minisign file, so the altered rows decode a good text, change one part and encode it again. An
// empty string as the result stands for success.
QString encoded(const QByteArray &text)
{
    return QString::fromLatin1(text.toBase64());
}

QByteArray decoded(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace

class MinisignTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others, row functions included, and runs none of them if
    // it fails. The rows can therefore be derived from the generated key and signatures.
    void initTestCase();
    void acceptsWhatMinisignSigns_data();
    void acceptsWhatMinisignSigns();
    void keyIdReadsAsMinisignPrintsIt();
    void keyIdWithLeadingZeros_data();
    void keyIdWithLeadingZeros();
    void publicKeyTexts_data();
    void publicKeyTexts();
    void signatureTexts_data();
    void signatureTexts();

private:
    // Holds the key files, the data and both signature files, and removes them when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    KeyPair m_key;
    QString m_data;
    QHash<QString, QString> m_signatures; // algorithm name -> Base64 text of the .minisig file
};

void MinisignTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_key = ReleaseTools::makeKeyPair(m_dir.path(), QStringLiteral("key"));
    QCOMPARE(ReleaseTools::publicKeyProblem(m_key), QString());
    m_data = m_dir.filePath(QStringLiteral("data.bin"));
    QByteArray data;
    for (int i = 0; i < 100000; ++i)
        data.append(char(i * 7));
    QVERIFY(ReleaseTools::writeFile(m_data, data));
    // Both files sign the same data with the same key and trusted comment. The row that swaps
    // their global signatures relies on this: only the signature under the comment differs.
    for (const bool legacy : {false, true}) {
        const QString sig =
            m_dir.filePath(legacy ? QStringLiteral("legacy.minisig") : QStringLiteral("hashed.minisig"));
        QVERIFY(ReleaseTools::sign(m_data, m_key, QStringLiteral("korvex 1.2.0 linux-x86_64"), sig, legacy));
        // The two names differ only in the case of the second letter, and the hash lookup is
        // case-sensitive, so "Ed" and "ED" are separate entries.
        m_signatures.insert(legacy ? QStringLiteral("Ed") : QStringLiteral("ED"), ReleaseTools::base64OfFile(sig));
    }
}

void MinisignTest::acceptsWhatMinisignSigns_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("prehashed");
    QTest::newRow("prehashed (ED)") << QStringLiteral("ED") << true;
    QTest::newRow("legacy (Ed)") << QStringLiteral("Ed") << false;
}

void MinisignTest::acceptsWhatMinisignSigns()
{
    QFETCH(QString, algorithm);
    QFETCH(bool, prehashed);
    Minisign::PublicKey key;
    // Comparing with an empty string instead of testing a flag makes a failure print the parser's
    // own message.
    QCOMPARE(Minisign::parsePublicKey(m_key.publicKey, key), QString());
    Minisign::Signature signature;
    QCOMPARE(Minisign::parseSignature(m_signatures.value(algorithm), signature), QString());
    QCOMPARE(signature.prehashed, prehashed);
    QCOMPARE(signature.trustedComment, QByteArray("korvex 1.2.0 linux-x86_64"));
    QCOMPARE(Minisign::verifyFile(key, signature, m_data), QString());

    QByteArray data = ReleaseTools::readFile(m_data);
    QCOMPARE(Minisign::verifyData(key, signature, data), QString());
    // Flips the top bit of the last byte and keeps the length: 99999 * 7 ends in 0x59, which
    // becomes 0xD9. A verifier that overlooked the end of the data would still accept it.
    data[data.size() - 1] = char(data[data.size() - 1] ^ 0x80);
    QCOMPARE(Minisign::verifyData(key, signature, data),
             QStringLiteral("The signature of the update package does not verify."));
}

void MinisignTest::keyIdReadsAsMinisignPrintsIt()
{
    Minisign::PublicKey key;
    QCOMPARE(Minisign::parsePublicKey(m_key.publicKey, key), QString());
    // The first line of the key file carries the key id as text, which gives an independent value
    // to hold against the id parsed from the binary key.
    const QByteArray comment = ReleaseTools::readFile(m_key.publicKeyFile).split('\n').first();
    QCOMPARE(comment, "untrusted comment: minisign public key " + Minisign::keyIdText(key.keyId).toLatin1());
}

void MinisignTest::keyIdWithLeadingZeros_data()
{
    // Stored little-endian, as in the key file; printed by the tool as a number.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("printed");
    // Reversing the stored bytes gives 09 98 78 BB 93 23 39 D4; written as a number it loses the
    // leading zero and has 15 digits instead of 16.
    QTest::newRow("one zero digit") << QByteArray::fromHex("D4392393BB789809") << QStringLiteral("99878BB932339D4");
    QTest::newRow("a zero byte") << QByteArray::fromHex("D4392393BB789800") << QStringLiteral("9878BB932339D4");
    QTest::newRow("no zeros") << QByteArray::fromHex("D4392393BB7898F0") << QStringLiteral("F09878BB932339D4");
    // Dropping leading zeros must still leave one digit.
    QTest::newRow("all zeros") << QByteArray(8, '\0') << QStringLiteral("0");
}

void MinisignTest::keyIdWithLeadingZeros()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, printed);
    QCOMPARE(Minisign::keyIdText(stored), printed);
    // A fixed public key whose id starts with zeros reads back with the id the tool would print.
    const QByteArray raw = QByteArray("Ed") + stored + QByteArray(32, '\x11');
    // The raw key is 2 bytes of algorithm, 8 of id and 32 of key, 42 in all. The 0x11 filler is
    // enough here because nothing is verified with this key.
    const QByteArray file = "untrusted comment: minisign public key " + printed.toLatin1() + "\n" + raw.toBase64() + "\n";
    Minisign::PublicKey key;
    QCOMPARE(Minisign::parsePublicKey(QString::fromLatin1(file.toBase64()), key), QString());
    QCOMPARE(key.keyId, stored);
    QCOMPARE("untrusted comment: minisign public key " + Minisign::keyIdText(key.keyId).toLatin1(),
             file.split('\n').first());
}

void MinisignTest::publicKeyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: accepted

    const QByteArray file = decoded(m_key.publicKey);
    const QByteArray keyLine = file.split('\n').value(1);
    QTest::newRow("the whole file") << m_key.publicKey << QString();
    QTest::newRow("with surrounding white space") << QStringLiteral(" %1\n").arg(m_key.publicKey) << QString();
    QTest::newRow("the key line alone") << encoded(keyLine + '\n') << QString();
    QTest::newRow("Windows line endings") << encoded(QByteArray(file).replace("\n", "\r\n")) << QString();
    QTest::newRow("empty") << QString() << QStringLiteral("The update public key is empty.");
    QTest::newRow("not Base64") << QStringLiteral("RWQ*key*")
                                << QStringLiteral("The update public key is not valid Base64 text.");
    // The bare key line is itself valid Base64, so it gets past that check and decodes to 42
    // binary bytes rather than to the text of a key file. Hence the different message from the row
    // above.
    QTest::newRow("the key line without the file's Base64")
        << QString::fromLatin1(keyLine) << QStringLiteral("The update public key is not a minisign public key.");
    // 40 Base64 characters decode to 30 bytes, short of the 42 a key needs.
    QTest::newRow("a key line cut short")
        << encoded(keyLine.left(40) + '\n') << QStringLiteral("The update public key is not a minisign public key.");
    QTest::newRow("two key lines") << encoded(file + keyLine + '\n')
                                   << QStringLiteral("The update public key is not a minisign public key.");
    QByteArray other = QByteArray::fromBase64(keyLine);
    // Turns "Ed" into "Xd" while length, id and key stay intact, so the algorithm is the only
    // thing left to object to.
    other[0] = 'X';
    QTest::newRow("another algorithm") << encoded(other.toBase64() + '\n')
                                       << QStringLiteral("The update public key uses an unsupported algorithm.");
}

void MinisignTest::publicKeyTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Minisign::PublicKey key;
    QCOMPARE(Minisign::parsePublicKey(text, key), error);
    if (error.isEmpty()) {
        QCOMPARE(key.keyId.size(), 8);
        QCOMPARE(key.key.size(), 32);
    }
}

void MinisignTest::signatureTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: accepted and verified

    const QString malformed = QStringLiteral("The update signature is not a minisign signature.");
    const QByteArray file = decoded(m_signatures.value(QStringLiteral("ED")));
    const QList<QByteArray> lines = file.split('\n');
    // Puts the final newline back, so a row differs from a good file only by the part it changes.
    auto join = [](QList<QByteArray> parts) { return encoded(parts.join('\n') + '\n'); };

    QTest::newRow("as minisign wrote it") << m_signatures.value(QStringLiteral("ED")) << QString();
    QTest::newRow("Windows line endings") << encoded(QByteArray(file).replace("\n", "\r\n")) << QString();
    QTest::newRow("without the final newline") << encoded(file.trimmed()) << QString();
    QTest::newRow("a line missing") << join(lines.mid(0, 3)) << malformed;
    // The signature line stands in for the comment, which keeps the count at four lines; the row
    // tests the prefix, not the number of lines.
    QTest::newRow("no untrusted comment line") << join({lines[1], lines[1], lines[2], lines[3]}) << malformed;
    // "trusted comment: " is 17 characters long, so mid(17) leaves just the comment's text.
    QTest::newRow("trusted comment without its prefix")
        << join({lines[0], lines[1], lines[2].mid(17), lines[3]}) << malformed;
    // 60 characters decode to 45 bytes, where algorithm, key id and signature take 2 + 8 + 64 =
    // 74.
    QTest::newRow("signature line cut short") << join({lines[0], lines[1].left(60), lines[2], lines[3]}) << malformed;
    QTest::newRow("global signature cut short") << join({lines[0], lines[1], lines[2], lines[3].left(40)}) << malformed;
    // An asterisk is outside the Base64 alphabet; replacing one character keeps the line's length
    // as it was.
    QTest::newRow("signature line not Base64")
        << join({lines[0], "*" + lines[1].mid(1), lines[2], lines[3]}) << malformed;
    QByteArray unknown = QByteArray::fromBase64(lines[1]);
    unknown[1] = 'x';
    QTest::newRow("unknown algorithm") << join({lines[0], unknown.toBase64(), lines[2], lines[3]})
                                       << QStringLiteral("The update signature uses an unsupported algorithm.");
    // No signature covers the untrusted comment, so any text after its prefix is accepted.
    QTest::newRow("untrusted comment edited")
        << join({"untrusted comment: anything at all", lines[1], lines[2], lines[3]}) << QString();
    // The data signature still holds here. The edit is caught by the global signature, which
    // covers the data signature together with the trusted comment.
    QTest::newRow("trusted comment edited")
        << join({lines[0], lines[1], "trusted comment: korvex 9.9.9 linux-x86_64", lines[3]})
        << QStringLiteral("The trusted comment of the update signature does not verify.");
    QTest::newRow("global signature of the other algorithm's file")
        << join({lines[0], lines[1], lines[2], decoded(m_signatures.value(QStringLiteral("Ed"))).split('\n')[3]})
        << QStringLiteral("The trusted comment of the update signature does not verify.");
}

void MinisignTest::signatureTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Minisign::PublicKey key;
    QCOMPARE(Minisign::parsePublicKey(m_key.publicKey, key), QString());
    Minisign::Signature signature;
    QString result = Minisign::parseSignature(text, signature);
    // Verification runs only on a signature that parsed, so an expected error may come from either
    // step.
    if (result.isEmpty())
        result = Minisign::verifyFile(key, signature, m_data);
    QCOMPARE(result, error);
}

QTEST_GUILESS_MAIN(MinisignTest)
#include "MinisignTest.moc"
