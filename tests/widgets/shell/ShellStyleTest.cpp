// The highlights the shell sets through style properties, under the application's own style sheet:
// set while the widgets are still being built (a restored workspace sets them before its first
// frame), they must show at the first show; set later, they must replace the earlier look at once.
#include "client/assets/assets.h"
#include "data/LocalStorage.h"
#include "kit/ErrorBanner.h"
#include "kit/OfflineBanner.h"
#include "shell/ShellStyle.h"
#include "shell/Sidebar.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kPrimary(u"#0012BF"_s);

QLabel *labelOf(const Sidebar &sidebar, const QString &tabId)
{
    for (QPushButton *button : sidebar.itemButtons()) {
        if (button->property("tabId").toString() == tabId)
            return button->findChild<QLabel *>(u"navLabel"_s);
    }
    return nullptr;
}

bool looksActive(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText) == kPrimary && label->font().weight() == QFont::Bold;
}

} // namespace

class ShellStyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(assets::styleSheet()); }

    void sidebarHighlightBeforeAndAfterTheFirstShow_data()
    {
        QTest::addColumn<bool>("activateBeforeShow");
        QTest::newRow("tab opened while the sidebar is built") << true;
        QTest::newRow("tab opened once the sidebar is shown") << false;
    }

    void sidebarHighlightBeforeAndAfterTheFirstShow()
    {
        QFETCH(bool, activateBeforeShow);
        LocalStorage storage({});
        TabStore tabs(&storage);
        Sidebar sidebar(&tabs);
        sidebar.setUser(QJsonObject{{u"_id"_s, u"s1"_s}, {u"staffType"_s, u"director"_s}});
        if (activateBeforeShow)
            tabs.openTab(u"students"_s);
        sidebar.resize(240, 900);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));

        QLabel *dashboard = labelOf(sidebar, u"dashboard"_s);
        QLabel *students = labelOf(sidebar, u"students"_s);
        QVERIFY(dashboard && students);
        if (!activateBeforeShow) {
            QVERIFY(looksActive(dashboard));
            QVERIFY(!looksActive(students));
            tabs.openTab(u"students"_s);
        }
        QVERIFY(looksActive(students));
        QVERIFY(!looksActive(dashboard));

        // And back: the look follows every later change too.
        tabs.setActiveTab(u"dashboard"_s);
        QVERIFY(looksActive(dashboard));
        QVERIFY(!looksActive(students));
    }

    // The item texts and the active item's dot are shown only while the sidebar is expanded, whether
    // it was collapsed before its first show or after.
    void sidebarTextsFollowTheCollapse_data()
    {
        QTest::addColumn<bool>("collapsedBeforeShow");
        QTest::newRow("collapsed while built") << true;
        QTest::newRow("collapsed once shown") << false;
    }

    void sidebarTextsFollowTheCollapse()
    {
        QFETCH(bool, collapsedBeforeShow);
        LocalStorage storage({});
        TabStore tabs(&storage);
        Sidebar sidebar(&tabs);
        sidebar.setUser(QJsonObject{{u"_id"_s, u"s1"_s}, {u"staffType"_s, u"director"_s}});
        tabs.openTab(u"students"_s);
        if (collapsedBeforeShow)
            tabs.toggleSidebar();
        sidebar.resize(240, 900);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        const auto check = [&](bool expanded) {
            for (QPushButton *button : sidebar.itemButtons()) {
                const QString id = button->property("tabId").toString();
                if (button->findChild<QLabel *>(u"navLabel"_s)->isVisible() != expanded)
                    return u"the text of %1 is %2"_s.arg(id, expanded ? u"hidden"_s : u"shown"_s);
                const bool dot = expanded && id == u"students"_s;
                const auto *shownDot = button->findChild<QLabel *>(u"navDot"_s);
                if ((shownDot && shownDot->isVisible()) != dot)
                    return u"the dot of %1 is %2"_s.arg(id, dot ? u"hidden"_s : u"shown"_s);
            }
            return QString();
        };
        QVERIFY(sidebar.itemButtons().size() > 3);
        QCOMPARE(check(!collapsedBeforeShow), QString());
        tabs.toggleSidebar();
        QCOMPARE(check(collapsedBeforeShow), QString());
        tabs.toggleSidebar();
        QCOMPARE(check(!collapsedBeforeShow), QString());
    }

    // Showing through setShown: a widget that will appear with its parent is not shown (and so not
    // styled) ahead of it; every other widget is shown or hidden as asked.
    void setShownShowsAndHides()
    {
        QWidget parent;
        auto *child = new QLabel(u"x"_s, &parent);
        shellstyle::setShown(child, true);
        QVERIFY(!child->testAttribute(Qt::WA_WState_Polished));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(child->isVisible());
        shellstyle::setShown(child, false);
        QVERIFY(!child->isVisible());
        shellstyle::setShown(child, true);
        QVERIFY(child->isVisible());

        // Made after its parent was shown: it needs the show.
        auto *late = new QLabel(u"y"_s, &parent);
        shellstyle::setShown(late, true);
        QVERIFY(late->isVisible());

        // Hidden on purpose before its parent's first show, then asked for again.
        QWidget other;
        auto *hidden = new QLabel(u"z"_s, &other);
        hidden->hide();
        shellstyle::setShown(hidden, true);
        shellstyle::setShown(new QLabel(u"w"_s, &other), false);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVERIFY(hidden->isVisible());
        QCOMPARE(other.findChildren<QLabel *>().last()->isVisible(), false);
    }

    // A banner's text takes the banner's colour from the style sheet.
    void bannerTextsTakeTheBannerColour()
    {
        ErrorBanner error;
        error.setMessage(u"The service refused the change"_s);
        OfflineBanner offline;
        offline.setVisible(true);
        for (QWidget *w : std::initializer_list<QWidget *>{&error, &offline}) {
            w->resize(600, 60);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        const auto *errorText = error.findChild<QLabel *>(u"errorBannerText"_s);
        const auto *offlineText = offline.findChild<QLabel *>(u"offlineBannerText"_s);
        QVERIFY(errorText && offlineText);
        QCOMPARE(errorText->palette().color(QPalette::WindowText), QColor(u"#B91C1C"_s));
        QCOMPARE(offlineText->palette().color(QPalette::WindowText), QColor(u"#92400E"_s));
    }

    // A field that cannot be edited (a staff ID, a branch code) must not look like an empty white
    // box beside the others: its fill differs from an editable field's.
    void fixedFieldsLookDisabled()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *editable = new QLineEdit(u"STF/001"_s, &form);
        auto *fixed = new QLineEdit(u"STF/001"_s, &form);
        fixed->setEnabled(false);
        auto *fixedChoice = new QComboBox(&form);
        fixedChoice->addItem(u"teacher"_s);
        fixedChoice->setEnabled(false);
        for (QWidget *w :
             {static_cast<QWidget *>(editable), static_cast<QWidget *>(fixed), static_cast<QWidget *>(fixedChoice)}) {
            w->setFixedSize(200, 36);
            layout->addWidget(w);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Sampled inside the border, right of the text, where only the field's fill shows.
        const auto fill = [](QWidget *w) { return w->grab().toImage().pixelColor(w->width() - 40, w->height() / 2); };
        QCOMPARE(fill(editable), QColor(u"#FFFFFF"_s));
        QVERIFY2(fill(fixed) != fill(editable), qPrintable(fill(fixed).name()));
        QVERIFY2(fill(fixedChoice) != fill(editable), qPrintable(fill(fixedChoice).name()));
        QVERIFY(fixed->palette().color(QPalette::Disabled, QPalette::Text) !=
                editable->palette().color(QPalette::Active, QPalette::Text));
    }
};

QTEST_MAIN(ShellStyleTest)
#include "ShellStyleTest.moc"
