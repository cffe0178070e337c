// The highlights the shell sets through style properties, under the application's own style sheet:
// set while the widgets are still being built (a restored workspace sets them before its first
// frame), they must show at the first show; set later, they must replace the earlier look at once.
#include "client/assets/assets.h"
#include "data/LocalStorage.h"
#include "shell/Sidebar.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QFont>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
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
};

QTEST_MAIN(ShellStyleTest)
#include "ShellStyleTest.moc"
