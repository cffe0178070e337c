// The kit's safety helpers: outside text as plain text, file names from service text, the link opener's
// address rule, and the guard that drops answers to older requests.
#include "kit/FileNames.h"
#include "kit/LatestRequest.h"
#include "kit/LinkOpener.h"
#include "kit/PlainText.h"

#include "host/Host.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Records what would have gone to the system's handler instead of opening it.
class RecordingHost : public Host {
public:
    QStringList opened;
    // Reports success each time, so a false from LinkOpener::open must come from the opener's own
    // rule and not from the host.
    bool openExternal(const QString &address) override
    {
        opened << address;
        return true;
    }
};

// Stands in for the service: each request waits until the test answers it.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitting this resumes the coroutine waiting on the gate. One gate per request lets a test
    // choose the order in which answers arrive.
    void opened();
};

// A screen's reload: takes its ticket before waiting, shows the answer only when it is still the latest.
class PagedView : public QObject {
public:
    LatestRequest guard;
    QList<int> shown;

    // A QCoro task runs at once up to its first suspension, so tickets are handed out in the order
    // of the calls. The view and the gate must outlive the wait, since the coroutine uses both.
    QCoro::Task<> loadPage(int page, Gate *answer)
    {
        const auto ticket = guard.next();
        co_await qCoro(answer, &Gate::opened);
        // Has to be checked after the wait, because a newer call may have taken a ticket
        // meanwhile. A stale request still finishes, which lets tests wait for isReady().
        if (!guard.isLatest(ticket))
            co_return;
        shown << page;
    }
};

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added.
class KitGuardsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plainLabelsShowMarkupAsTyped_data();
    void plainLabelsShowMarkupAsTyped();
    void escapeForRichText();
    void cleanFileName_data();
    void cleanFileName();
    void linkOpener_data();
    void linkOpener();
    void linkOpenerWithoutHostOpensNothing();
    void olderAnswerArrivingLastIsDropped();
    void answersInOrderAreShown();
};

void KitGuardsTest::plainLabelsShowMarkupAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("bold") << u"<b>x</b>"_s;
    QTest::newRow("image") << uR"(Ada <img src="http://203.0.113.9/track.png"> Obi)"_s;
    QTest::newRow("link") << uR"(<a href="file:///etc/passwd">Chioma</a>)"_s;
}

void KitGuardsTest::plainLabelsShowMarkupAsTyped()
{
    QFETCH(QString, name);
    QWidget parent;
    QLabel *made = plainLabel(name, &parent);
    QLabel reused;
    // Covers a label whose earlier content could have been taken for rich text: setPlainText must
    // change the format as well as the text.
    reused.setText(u"<i>before</i>"_s); // a label that was rich text before
    setPlainText(&reused, name);
    for (QLabel *label : {made, &reused}) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), name);
        // One check for both labels: the made one has the given parent, while the reused one must
        // not have gained it.
        QCOMPARE(label->parentWidget() == &parent, label == made);
    }
    // What a label in AutoText would have shown differs; the plain one shows every character.
    QTextDocument rendered;
    // Confirms that the sample would suffer from being rendered: the bold row, for instance, comes
    // out as just "x".
    rendered.setHtml(name);
    QVERIFY(rendered.toPlainText() != name);
}

void KitGuardsTest::escapeForRichText()
{
    const QString text = u"<b>Fees</b> & \"levies\"\nsecond line"_s;
    // The namespace is spelled out because the test slot of the same name hides the function
    // inside this class.
    const QString escaped = korvex::escapeForRichText(text);
    QCOMPARE(escaped, u"&lt;b&gt;Fees&lt;/b&gt; &amp; &quot;levies&quot;<br>second line"_s);
    QTextDocument rendered;
    rendered.setHtml(escaped);
    // The round trip shows that nothing is escaped twice or lost, and that the break tag turns
    // back into a line feed.
    QCOMPARE(rendered.toPlainText(), text);
}

void KitGuardsTest::cleanFileName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("clean");
    QTest::newRow("ordinary") << u"JSS 1A_Mathematics_Score_Sheet.xlsx"_s << u"JSS 1A_Mathematics_Score_Sheet.xlsx"_s;
    QTest::newRow("slash in class") << u"JSS 1/A_English_Score_Sheet.xlsx"_s << u"JSS 1_A_English_Score_Sheet.xlsx"_s;
    // Each leading dot becomes an underscore, and so does each slash. The first two dots and the
    // slash give three underscores; the later dots no longer lead the name, so they stay.
    QTest::newRow("climbs folders") << u"../../.bashrc"_s << u"___.._.bashrc"_s;
    QTest::newRow("backslash path") << uR"(..\..\Windows\x.xlsx)"_s << u"___.._Windows_x.xlsx"_s;
    QTest::newRow("every refused character") << uR"(a/b\c:d*e?f"g<h>i|j.xlsx)"_s << u"a_b_c_d_e_f_g_h_i_j.xlsx"_s;
    // Tab, line feed and the delete character are each replaced by one underscore.
    QTest::newRow("control characters") << u"Basic\t7\nB\x7f.xlsx"_s << u"Basic_7_B_.xlsx"_s;
    QTest::newRow("hidden file") << u".Korvex.xlsx"_s << u"_Korvex.xlsx"_s;
    QTest::newRow("inner dots kept") << u"SS 2. Physics.v2.xlsx"_s << u"SS 2. Physics.v2.xlsx"_s;
    QTest::newRow("non-Latin kept") << u"Ọdún_Ẹ̀kọ́.xlsx"_s << u"Ọdún_Ẹ̀kọ́.xlsx"_s;
    QTest::newRow("empty") << u""_s << u"export"_s;
    // A name with nothing visible in it gets the same default as an empty one.
    QTest::newRow("spaces only") << u"   "_s << u"export"_s;
}

void KitGuardsTest::cleanFileName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, clean);
    QCOMPARE(korvex::cleanFileName(suggested), clean);
}

// The rule is a short list of accepted schemes, so an unknown one is refused without being named
// anywhere. An accepted scheme isn't enough by itself: a web address needs a host, and mailto
// needs something after the colon.
void KitGuardsTest::linkOpener_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https checkout") << u"https://checkout.example.com/pay/ab12?ref=KX-1"_s << true;
    QTest::newRow("http") << u"http://203.0.113.7/files/report.pdf"_s << true;
    QTest::newRow("scheme in capitals") << u"HTTPS://example.com/a"_s << true;
    QTest::newRow("mailto") << u"mailto:bursar@school.example.ng"_s << true;
    QTest::newRow("tel") << u"tel:+2348012345678"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("data") << u"data:text/html,<b>x</b>"_s << false;
    QTest::newRow("custom scheme") << u"korvex-update://install"_s << false;
    QTest::newRow("ftp") << u"ftp://example.com/x"_s << false;
    QTest::newRow("relative") << u"/upload/abc.png"_s << false;
    QTest::newRow("http without host") << u"http:///nohost"_s << false;
    QTest::newRow("empty mailto") << u"mailto:"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void KitGuardsTest::linkOpener()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);
    RecordingHost host;
    LinkOpener links(&host);
    const QUrl url(address);
    // The check and the actual opening must agree for every row, so that a screen can ask first
    // and rely on the answer.
    QCOMPARE(LinkOpener::isAllowed(url), opens);
    QCOMPARE(links.open(url), opens);
    if (opens) {
        QCOMPARE(host.opened.size(), 1);
        // Compared as addresses and not as text, since QUrl lower-cases the scheme of the row
        // written in capitals.
        QCOMPARE(QUrl(host.opened.first()), url);
    } else {
        QVERIFY2(host.opened.isEmpty(), qPrintable(host.opened.join(u' ')));
    }
}

void KitGuardsTest::linkOpenerWithoutHostOpensNothing()
{
    LinkOpener links(nullptr);
    // The address is one the rule accepts, so the refusal can only come from the null host.
    QVERIFY(!links.open(QUrl(u"https://example.com"_s)));
}

void KitGuardsTest::olderAnswerArrivingLastIsDropped()
{
    PagedView view;
    Gate page2, page3;
    // Page 2 takes the first ticket and page 3 the second, which makes page 2 stale before either
    // is answered.
    QCoro::Task<> first = view.loadPage(2, &page2);
    QCoro::Task<> second = view.loadPage(3, &page3);
    Q_EMIT page3.opened();
    QTRY_VERIFY(second.isReady());
    QCOMPARE(view.shown, QList<int>{3});
    Q_EMIT page2.opened(); // the older request answers last
    // Waits until the older request has really resumed and ended; otherwise the list could look
    // right merely because nothing had happened yet.
    QTRY_VERIFY(first.isReady());
    QCOMPARE(view.shown, QList<int>{3});
}

void KitGuardsTest::answersInOrderAreShown()
{
    PagedView view;
    Gate page1, page2;
    QCoro::Task<> first = view.loadPage(1, &page1);
    Q_EMIT page1.opened();
    QTRY_VERIFY(first.isReady());
    QCoro::Task<> second = view.loadPage(2, &page2);
    Q_EMIT page2.opened();
    QTRY_VERIFY(second.isReady());
    QCOMPARE(view.shown, (QList<int>{1, 2}));
    // A reset without a new load leaves an answer still in flight unshown.
    Gate late;
    QCoro::Task<> third = view.loadPage(3, &late);
    // Makes the ticket of page 3 stale without issuing a newer one, as when a screen is cleared
    // while it loads.
    view.guard.invalidate();
    Q_EMIT late.opened();
    QTRY_VERIFY(third.isReady());
    QCOMPARE(view.shown, (QList<int>{1, 2}));
}

// The include that follows is needed because the classes with Q_OBJECT are defined in this source
// file, so their generated code must be compiled along with it.
QTEST_MAIN(KitGuardsTest)
#include "KitGuardsTest.moc"
