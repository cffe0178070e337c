// Every kit widget that shows outside text shows it as typed: a student named "<b>x</b>" or a service
// message holding an <img> never turns into bold text or a picture.
#include "kit/CredentialsDialog.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/LoadingState.h"
#include "kit/Modal.h"
#include "kit/NoticeBanner.h"
#include "kit/OfflineBanner.h"
#include "kit/PageHeader.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

using Show = std::function<QWidget *(QWidget *host, const QString &text)>;

// The label of the given name inside what a case built.
QLabel *labelNamed(QWidget *root, const QString &name)
{
    // findChild() looks only below the widget it is called on, so the root is tested first for a
    // case that returns the label itself. A root that has the name but is no QLabel gives null, as
    // does a name found nowhere, and the caller has to check for it.
    if (root->objectName() == name)
        return qobject_cast<QLabel *>(root);
    return root->findChild<QLabel *>(name);
}

// How wide a label draws its text: rendered markup is far narrower than the characters it was typed as.
int drawnWidth(QLabel *label)
{
    label->adjustSize();
    // The size hint is measured, not the current width, so a layout that stretches or squeezes the
    // label has no say in the result.
    return label->sizeHint().width();
}

} // namespace

// Rows store the builder functions in a typed column, which needs a metatype. The macro
// specialises a global template, so it stays outside the unnamed namespace that Show is declared
// in.
Q_DECLARE_METATYPE(Show)

class KitPlainTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outsideTextShownAsTyped_data();
    void outsideTextShownAsTyped();
    void credentialsTableShowsNamesAndPasswordsAsTyped();
};

void KitPlainTextTest::outsideTextShownAsTyped_data()
{
    // Each row below streams its values in this column order, and QFETCH asks for them by these
    // names and with these exact types.
    QTest::addColumn<Show>("show");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("text");
    const QString bold = u"<b>x</b>"_s;
    const QString image = uR"(Ngozi <img src="http://203.0.113.9/t.png" width=400 height=400> Eze)"_s;

    // Each builder makes its widget as a child of host and returns a bare pointer, so the host's
    // destruction frees it.
    const Show banner = [](QWidget *host, const QString &t) {
        auto *b = new ErrorBanner(host);
        b->setMessage(t);
        return b;
    };
    // Some builders pass the text to the constructor and others set it afterwards, so both ways
    // into a label are covered.
    const Show emptyTitle = [](QWidget *host, const QString &t) { return new EmptyState(t, u"none"_s, {}, host); };
    const Show emptyDescription = [](QWidget *host, const QString &t) {
        auto *e = new EmptyState(u"No students"_s, {}, {}, host);
        e->setDescription(t);
        return e;
    };
    const Show headerTitle = [](QWidget *host, const QString &t) {
        // Built with a harmless title first, so that the markup arrives through setTitle() on a
        // label that already exists.
        auto *h = new PageHeader(u"users"_s, u"Students"_s, {}, host);
        h->setTitle(t);
        return h;
    };
    const Show headerSubtitle = [](QWidget *host, const QString &t) {
        return new PageHeader(u"users"_s, u"Students"_s, t, host);
    };
    const Show headerBadge = [](QWidget *host, const QString &t) {
        auto *h = new PageHeader(u"users"_s, u"Students"_s, {}, host);
        h->setBadge(t);
        return h;
    };
    const Show modalTitle = [](QWidget *host, const QString &t) { return new Modal(host, t); };
    const Show modalSubtitle = [](QWidget *host, const QString &t) {
        auto *m = new Modal(host, u"Edit student"_s);
        m->setSubtitle(t);
        return m;
    };
    const Show loading = [](QWidget *host, const QString &t) { return new LoadingState(t, host); };
    // A screen's notice gives a refusal at replay in the service's own words.
    const Show notice = [](QWidget *host, const QString &t) {
        auto *n = new NoticeBanner(u"good"_s, host);
        n->setNotice(t);
        return n;
    };

    // Two texts through ten builders give 20 rows, and the kind in the row name tells which sample
    // failed.
    for (const QString &text : {bold, image}) {
        const char *kind = text == bold ? "bold" : "image";
        QTest::addRow("error banner, %s", kind) << banner << u"errorBannerText"_s << text;
        QTest::addRow("empty state title, %s", kind) << emptyTitle << u"emptyStateTitle"_s << text;
        QTest::addRow("empty state description, %s", kind) << emptyDescription << u"emptyStateDescription"_s << text;
        QTest::addRow("page header title, %s", kind) << headerTitle << u"pageHeaderTitle"_s << text;
        QTest::addRow("page header subtitle, %s", kind) << headerSubtitle << u"pageHeaderSubtitle"_s << text;
        QTest::addRow("page header badge, %s", kind) << headerBadge << u"pageHeaderBadge"_s << text;
        QTest::addRow("modal title, %s", kind) << modalTitle << u"modalTitle"_s << text;
        QTest::addRow("modal subtitle, %s", kind) << modalSubtitle << u"modalSubtitle"_s << text;
        QTest::addRow("loading label, %s", kind) << loading << u"loadingLabel"_s << text;
        QTest::addRow("notice banner, %s", kind) << notice << u"noticeBannerText"_s << text;
    }
}

void KitPlainTextTest::outsideTextShownAsTyped()
{
    QFETCH(Show, show);
    QFETCH(QString, labelName);
    QFETCH(QString, text);
    // The window is never shown. It owns what the builder makes, so the built widget and its label
    // live until the function returns.
    QWidget window;
    window.resize(900, 600);
    QWidget *built = show(&window, text);
    QLabel *label = labelNamed(built, labelName);
    QVERIFY(label);
    // A QLabel left on its default AutoText guesses from the text and would render "<b>x</b>".
    // text() returns the same string in either format, so comparing the text alone would not
    // notice.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), text);
    // The label is as wide as the characters themselves, not as the rendered markup would be.
    QLabel asTyped(text);
    asTyped.setTextFormat(Qt::PlainText);
    // Both reference labels take the font of the label under test, which leaves the text format as
    // the only cause of a different width.
    asTyped.setFont(label->font());
    QLabel rendered(text);
    rendered.setTextFormat(Qt::RichText);
    rendered.setFont(label->font());
    // A wrapping label's size hint comes from a chosen line width, not from one line of text, so
    // those labels rest on the format check above.
    if (!label->wordWrap())
        QCOMPARE(drawnWidth(label), drawnWidth(&asTyped));
    // Guards the measurement itself: if both formats came out equally wide for a sample, the width
    // comparison would prove nothing.
    QVERIFY(drawnWidth(&asTyped) != drawnWidth(&rendered));
}

void KitPlainTextTest::credentialsTableShowsNamesAndPasswordsAsTyped()
{
    QWidget window;
    window.resize(900, 600);
    CredentialsDialog dialog(&window);
    // One row with markup in both the name and the password, which the table shows in different
    // ways: column 0 as an item, column 2 as a label set into the cell.
    dialog.setCredentials({{u"<b>Ada</b> <img src=x>"_s, u"KX/001"_s, u"<i>pw</i>"_s, false}});
    auto *table = dialog.findChild<QTableWidget *>();
    QVERIFY(table);
    QCOMPARE(table->item(0, 0)->text(), u"<b>Ada</b> <img src=x>"_s);
    auto *password = qobject_cast<QLabel *>(table->cellWidget(0, 2));
    QVERIFY(password);
    // The standard item delegate draws item text as plain characters, but a label in a cell
    // follows its own text format, so here the format is checked too.
    QCOMPARE(password->textFormat(), Qt::PlainText);
    QCOMPARE(password->text(), u"<i>pw</i>"_s);
}

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(KitPlainTextTest)
#include "KitPlainTextTest.moc"
