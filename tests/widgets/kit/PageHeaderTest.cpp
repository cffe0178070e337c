// The page header's actions on real widgets under the application's style sheet: what each kind of action
// is made into, and that a row of actions too wide for the header wraps inside it instead of widening it.
#include "kit/PageHeader.h"

#include "assets.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

// Lets the enum travel as a column of the actionKinds table.
Q_DECLARE_METATYPE(korvex::PageAction::Kind)

namespace {

// The header inside a page of a given width, as a screen holds it.
struct Page {
    // Declared before the header on purpose: members are built in this order, and the header takes
    // the window's address as its parent. The window then owns the header and deletes it, so the
    // raw pointer needs no cleanup.
    QWidget window;
    PageHeader *header;
    explicit Page(const QString &subtitle = {})
        : header(new PageHeader(u"users"_s, u"Student Directory"_s, subtitle, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        // Without margins the header gets the window's full width, which the width comparisons
        // below rely on.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(header);
        // The stretch takes the spare height. Otherwise the header could be pulled taller than it
        // asks for, and the heightForWidth check would fail.
        layout->addStretch();
    }
    // Positions and sizes mean nothing until the layouts have run, so tests add their actions
    // first, call this, and only then measure. The last step handles layout events still pending
    // after the window appears.
    void showAt(int width)
    {
        window.resize(width, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
};

// Adds one refresh, four secondary and one primary action. Elements of a braced list are evaluated
// left to right, so the returned list has the order of adding, which the reading-order check
// depends on.
QList<QPushButton *> addSix(PageHeader *header)
{
    using Kind = PageAction::Kind;
    return {header->addAction({Kind::Refresh, {}, {}, u"refresh"_s, u"Refresh Directory"_s}),
            header->addAction({Kind::Secondary, u"download"_s, u"Export XLSX"_s, u"export"_s}),
            header->addAction({Kind::Secondary, u"upload"_s, u"Bulk Upload"_s, u"bulk"_s}),
            header->addAction({Kind::Secondary, u"trending-up"_s, u"Promote / Demote"_s, u"promote"_s}),
            header->addAction({Kind::Secondary, u"graduation-cap"_s, u"Graduate"_s, u"graduate"_s}),
            header->addAction({Kind::Primary, u"user-plus"_s, u"Enroll New Student"_s, u"enrol"_s})};
}

} // namespace

class PageHeaderTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. A style sheet changes size hints, so it has to be in place
    // before a button is measured.
    void initTestCase() { qApp->setStyleSheet(assets::styleSheet()); }

    void actionKinds_data()
    {
        QTest::addColumn<PageAction::Kind>("kind");
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("accessible");
        // Names the dynamic property that must be true on the button, either "primary" or
        // "secondary".
        QTest::addColumn<QString>("styleProperty");
        QTest::addColumn<QString>("toolTip");
        // White means white strokes are expected. An invalid QColor stands for the theme's colour,
        // or for a button that has no icon.
        QTest::addColumn<QColor>("iconColour");
        using Kind = PageAction::Kind;
        const QColor white(Qt::white);
        // A button without text would be unexplained on screen, so its accessible name is shown as
        // the tooltip too.
        QTest::newRow("refresh, icon only") << Kind::Refresh << QString() << QString() << u"Refresh fees data"_s
                                            << u"secondary"_s << u"Refresh fees data"_s << QColor();
        QTest::newRow("secondary with text") << Kind::Secondary << u"printer"_s << u"Print Ledger"_s << QString()
                                             << u"secondary"_s << QString() << QColor();
        QTest::newRow("secondary, icon only")
            << Kind::Secondary << u"sheet"_s << QString() << u"Table"_s << u"secondary"_s << u"Table"_s << QColor();
        QTest::newRow("secondary, text only")
            << Kind::Secondary << QString() << u"Refresh"_s << QString() << u"secondary"_s << QString() << QColor();
        QTest::newRow("primary") << Kind::Primary << u"plus"_s << u"New Expense"_s << QString() << u"primary"_s
                                 << QString() << white;
        // The accessible name is still set, but a button that shows its own text does not repeat
        // it in a tooltip.
        QTest::newRow("text button keeps its own tooltip empty")
            << Kind::Primary << u"plus"_s << u"Add item"_s << u"Add an inventory item"_s << u"primary"_s << QString()
            << white;
    }

    void actionKinds()
    {
        QFETCH(PageAction::Kind, kind);
        QFETCH(QString, iconName);
        QFETCH(QString, text);
        QFETCH(QString, accessible);
        QFETCH(QString, styleProperty);
        QFETCH(QString, toolTip);
        QFETCH(QColor, iconColour);

        Page page;
        // A neighbour added first, so that the position check below has something to compare with.
        QPushButton *other = page.header->addAction({PageAction::Kind::Secondary, u"download"_s, u"First"_s});
        QPushButton *b = page.header->addAction({kind, iconName, text, u"theAction"_s, accessible});
        page.showAt(1280);

        QCOMPARE(page.header->findChild<QPushButton *>(u"theAction"_s), b);
        QCOMPARE(b->text(), text);
        QCOMPARE(b->toolTip(), toolTip);
        QCOMPARE(b->accessibleName(), accessible);
        // The button must carry exactly one of the two properties. One that was never set reads as
        // an invalid QVariant, whose toBool() is false.
        const QString otherProperty = styleProperty == u"primary"_s ? u"secondary"_s : u"primary"_s;
        QVERIFY(b->property(styleProperty.toLatin1()).toBool());
        QVERIFY(!b->property(otherProperty.toLatin1()).toBool());
        QVERIFY(b->isVisible());
        QVERIFY(other->x() < b->x()); // in the order added

        // A refresh without an icon named takes the refresh arrow; a button without an icon has none.
        const bool wantsIcon = !iconName.isEmpty() || kind == PageAction::Kind::Refresh;
        QCOMPARE(!b->icon().isNull(), wantsIcon);
        if (wantsIcon) {
            // The icon's strokes are drawn in white on a primary button, in the theme's colour elsewhere.
            const QImage image = b->icon().pixmap(18, 18).toImage();
            bool sawWhite = false;
            bool sawColoured = false;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Skips transparent and faint edge pixels, whose blended colours would say
                    // nothing about the stroke.
                    if (c.alpha() < 200)
                        continue;
                    // Near-white counts as white, so small rendering differences do not matter.
                    if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                        sawWhite = true;
                    else
                        sawColoured = true;
                }
            // Both flags are checked in both directions. A primary button must show white and
            // nothing else, the others must show colour and no white, and an icon drawn empty
            // fails either way.
            QCOMPARE(sawWhite, iconColour == QColor(Qt::white));
            QCOMPARE(sawColoured, iconColour != QColor(Qt::white));
        }
    }

    // The static makeButton builds a button for a place outside any header. It must give the same
    // name, tooltip, property and default arrow as a refresh action added to a header.
    void makeButtonMatchesHeaderAction()
    {
        // Lives on the stack and, as the parent, deletes the button at the end of the test.
        QWidget elsewhere;
        QPushButton *b =
            PageHeader::makeButton({PageAction::Kind::Refresh, {}, {}, u"refreshSubjects"_s, u"Refresh"_s}, &elsewhere);
        QCOMPARE(b->parentWidget(), &elsewhere);
        QCOMPARE(b->objectName(), u"refreshSubjects"_s);
        QCOMPARE(b->toolTip(), u"Refresh"_s);
        QCOMPARE(b->accessibleName(), u"Refresh"_s);
        QVERIFY(b->property("secondary").toBool());
        QVERIFY(!b->icon().isNull());
    }

    void actionsWrapInsideNarrowHeader_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wraps");
        // The same six buttons are used at each width, so only the available room decides whether
        // they wrap.
        QTest::newRow("wide: one row") << 1600 << false;
        QTest::newRow("beside a sidebar at 1024") << 780 << true;
        QTest::newRow("narrow") << 520 << true;
    }

    void actionsWrapInsideNarrowHeader()
    {
        QFETCH(int, width);
        QFETCH(bool, wraps);
        Page page(u"Comprehensive student profiles, admissions, and academic placements"_s);
        const QList<QPushButton *> buttons = addSix(page.header);
        page.showAt(width);

        QCOMPARE(page.header->width(), width); // the header is never wider than its page
        // A layout does not let a window shrink below its minimum size. If the header's minimum
        // were wider than the page, it would push the window wider than the test asked for.
        QVERIFY(page.header->minimumSizeHint().width() <= width);
        int rows = 0;
        int rowBottom = -1;
        for (QPushButton *b : buttons) {
            // Translated into the header's coordinates, so the rectangle can be compared with the
            // header's own whatever widget lies between them.
            const QRect r(b->mapTo(page.header, QPoint(0, 0)), b->size());
            QVERIFY2(page.header->rect().contains(r), qPrintable(b->objectName()));
            QCOMPARE(b->width(), b->sizeHint().width()); // never squeezed
            // With rowBottom at -1 the first button always opens a row. Later, if the lowest
            // bottom so far is 50, a button with its top at 20 belongs to the same row and one at
            // 58 opens the next.
            if (r.top() > rowBottom)
                ++rows; // starts below everything before it
            rowBottom = std::max(rowBottom, r.bottom());
        }
        QCOMPARE(rows > 1, wraps);
        // Later actions never come before earlier ones in reading order.
        for (qsizetype i = 1; i < buttons.size(); ++i) {
            const QPoint a = buttons[i - 1]->mapTo(page.header, QPoint(0, 0));
            const QPoint b = buttons[i]->mapTo(page.header, QPoint(0, 0));
            // The next button is either lower, or at the same height and further right.
            QVERIFY(b.y() > a.y() || (b.y() == a.y() && b.x() > a.x()));
        }
        // Buttons do not overlap, and the header grew tall enough for every row.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            for (qsizetype j = i + 1; j < buttons.size(); ++j)
                QVERIFY(!buttons[i]->geometry().intersects(buttons[j]->geometry()));
        const int height = page.header->height();
        // The layout must have given the header just the height it asks for at this width, which
        // grows as rows are added.
        QCOMPARE(height, page.header->heightForWidth(width));
    }

    void rowsAlignRightWhenTheyFit()
    {
        Page page;
        QPushButton *only =
            page.header->addAction({PageAction::Kind::Primary, u"plus"_s, u"Add event"_s, u"addEvent"_s});
        page.showAt(1000);
        const QRect r(only->mapTo(page.header, QPoint(0, 0)), only->size());
        // At the right margin, centred on the title row.
        QCOMPARE(page.header->contentsRect().right() - r.right(), 20);
        QVERIFY(r.y() > 0);
    }
};

// Real widgets and the application-wide style sheet need a full QApplication, which this macro
// creates.
QTEST_MAIN(PageHeaderTest)
#include "PageHeaderTest.moc"
