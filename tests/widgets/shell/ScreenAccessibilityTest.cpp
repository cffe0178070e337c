// Every screen of the application read as a screen reader reads it: the accessibility tree of the
// window, from the top bar and the sidebar to the screen's tables, holds no control that a user can
// reach without a name.
#include "EveryScreen.h"

#include "shell/Navigation.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Cell:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::ColumnHeader:
        return true;
    default:
        return false;
    }
}

// A widget that shows the pointing hand is a control a person clicks, whatever its class (a tab of
// the strip is a frame); lists and tables are named by their items.
bool isClickable(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || widget->isWindow() || qobject_cast<QAbstractScrollArea *>(widget))
        return false;
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

QString describe(QAccessibleInterface *iface)
{
    QString out = u"role %1"_s.arg(int(iface->role()));
    if (QObject *o = iface->object()) {
        out += u" "_s + QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            out += u"#"_s + o->objectName();
    }
    if (QAccessibleInterface *parent = iface->parent(); parent && parent->object())
        out += u" in "_s + QString::fromLatin1(parent->object()->metaObject()->className()) + u"#"_s +
               parent->object()->objectName();
    if (QAccessibleTableCellInterface *cell = iface->tableCellInterface())
        out += u" row %1 column %2"_s.arg(cell->rowIndex()).arg(cell->columnIndex());
    const QString description = iface->text(QAccessible::Description);
    if (!description.isEmpty())
        out += u" (description \""_s + description + u"\")"_s;
    return out;
}

// A table's cells are many: the first rows show whether its model names them.
constexpr int kCellsPerTable = 240;

void walk(QAccessibleInterface *iface, QStringList &problems, int depth)
{
    if (!iface || !iface->isValid() || depth > 60)
        return;
    const QAccessible::State state = iface->state();
    // A table's cells beyond its visible part are reached by scrolling (or by the keyboard) and read
    // all the same; anything else hidden is not there for the user.
    const bool cell = iface->role() == QAccessible::Cell || iface->role() == QAccessible::ColumnHeader;
    if (state.invisible && !cell)
        return;
    if ((isInteractive(iface->role()) || isClickable(iface->object())) && !state.disabled &&
        iface->text(QAccessible::Name).trimmed().isEmpty())
        problems.append(describe(iface));
    const int count = iface->childCount();
    const bool table = iface->tableInterface() != nullptr;
    for (int i = 0; i < count && (!table || i < kCellsPerTable); ++i)
        walk(iface->child(i), problems, depth + 1);
}

} // namespace

class ScreenAccessibilityTest : public QObject {
    Q_OBJECT
private:
    EveryScreen m_app;

private Q_SLOTS:
    void initTestCase()
    {
        QAccessible::setActive(true);
        QVERIFY(m_app.start());
        for (const QString &id : m_app.tabIds())
            QVERIFY2(m_app.navButton(id), qPrintable(id));
    }

    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("tabId");
        for (const NavItem &item : navigation::items())
            QTest::newRow(qPrintable(item.id)) << item.id;
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, tabId);
        QVERIFY(m_app.arrange(kLaptopSizes.first(), true));
        QVERIFY(m_app.open(tabId));
        QStringList problems;
        walk(QAccessible::queryAccessibleInterface(m_app.window()), problems, 0);
        problems.removeDuplicates();
        m_app.close(tabId);
        QVERIFY2(problems.isEmpty(), qPrintable(u"unnamed:\n"_s + problems.join(u'\n')));
    }
};

QTEST_MAIN(ScreenAccessibilityTest)
#include "ScreenAccessibilityTest.moc"
