// The kit's widgets offscreen: the pagination control's buttons and signals, banners and states.
#include "kit/CardGrid.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/Icons.h"
#include "kit/LoadingState.h"
#include "kit/OfflineBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/Pagination.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace Qt::StringLiterals;

namespace {
// Finds a button by its exact tooltip, so rewording a tooltip in the control makes this return
// null, and the callers use the result without checking it.
QPushButton *navButton(Pagination &p, const char *tip)
{
    for (auto *b : p.findChildren<QPushButton *>())
        if (b->toolTip() == QLatin1String(tip))
            return b;
    return nullptr;
}

// Reads the row of numbers as a user sees it. The order comes from x positions, so the control
// must have been laid out before this is called, or the sort has nothing true to go by.
QStringList shownNumbers(Pagination &p)
{
    // Page-number buttons and gaps in their left-to-right order.
    QList<QWidget *> items;
    // isHidden() tells whether the widget itself is hidden, not whether its window is on screen,
    // so leftovers that the control has put away are skipped.
    for (auto *b : p.findChildren<QPushButton *>())
        if (b->property("pageNumber").toBool() && !b->isHidden())
            items << b;
    for (auto *l : p.findChildren<QLabel *>(QStringLiteral("paginationGap")))
        if (!l->isHidden())
            items << l;
    // findChildren() returns widgets in object tree order, with buttons and gaps gathered
    // separately, which says nothing about where they stand in the row.
    std::sort(items.begin(), items.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QStringList out;
    for (auto *w : items)
        out << (qobject_cast<QPushButton *>(w) ? qobject_cast<QPushButton *>(w)->text()
                                               : qobject_cast<QLabel *>(w)->text());
    return out;
}
} // namespace

// Qt Test runs each test slot by itself, once for each row where a slot of the same name ending in
// _data exists. The class has no fields, so no test depends on what another left behind.
class KitWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paginationButtons_data();
    void paginationButtons();
    void paginationNavigates_data();
    void paginationNavigates();
    void paginationNumbersClickable();
    void cardGridChangesColumnsKeepingItsCards();
    void cardGridRebuildKeepsTheFocus_data();
    void cardGridRebuildKeepsTheFocus();
    void choosingPageSizeReturnsToFirstPage();
    void pageSizeOutsideOptionsShowsFirst();
    void pageSizeChoiceHiddenByDefault();
    void errorBannerHiddenWhenEmpty();
    void offlineBannerReadsMarkers();
    void statesAndHeader();
    void iconsRenderAtDevicePixelRatio();
};

void KitWidgetsTest::paginationButtons_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("backEnabled");
    QTest::addColumn<bool>("forwardEnabled");
    QTest::addColumn<QStringList>("numbers");
    // An empty list still counts as one page: "1" is shown and there is nowhere to go.
    QTest::newRow("no items") << 1 << 0 << false << false << QStringList{"1"};
    // 42 items at 10 to a page make five pages, the last holding two items. Five pages are listed
    // in full, without a gap.
    QTest::newRow("first of five") << 1 << 42 << false << true << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("middle") << 3 << 42 << true << true << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("last") << 5 << 42 << true << false << QStringList{"1", "2", "3", "4", "5"};
    // Near the end the last four pages are shown, so here the gap stands for page 2 alone.
    QTest::newRow("six pages on 5") << 5 << 60 << true << true << QStringList{"1", "...", "3", "4", "5", "6"};
    // Away from both ends only the direct neighbours are shown, with a gap on either side.
    QTest::newRow("100 pages on 50") << 50 << 1000 << true << true
                                     << QStringList{"1", "...", "49", "50", "51", "...", "100"};
}

void KitWidgetsTest::paginationButtons()
{
    QFETCH(int, page);
    QFETCH(int, total);
    QFETCH(bool, backEnabled);
    QFETCH(bool, forwardEnabled);
    QFETCH(QStringList, numbers);
    Pagination p;
    p.resize(900, 50);
    p.setState(page, total, 10);
    p.show();
    // Waits until the window is really up, so that the buttons have the positions shownNumbers()
    // sorts by.
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(navButton(p, "First Page")->isEnabled(), backEnabled);
    QCOMPARE(navButton(p, "Previous Page")->isEnabled(), backEnabled);
    QCOMPARE(navButton(p, "Next Page")->isEnabled(), forwardEnabled);
    QCOMPARE(navButton(p, "Last Page")->isEnabled(), forwardEnabled);
    QCOMPARE(shownNumbers(p), numbers);
    // Counted, not just looked up, so that a mark left behind on a second button fails the test as
    // surely as a missing one.
    int current = 0;
    for (auto *b : p.findChildren<QPushButton *>())
        if (b->property("pageNumber").toBool() && b->property("current").toBool() && !b->isHidden()) {
            ++current;
            QCOMPARE(b->text(), QString::number(page));
        }
    QCOMPARE(current, 1);
}

// A narrower window lays the same cards out in fewer columns, in the same order, none lost or remade.
void KitWidgetsTest::cardGridChangesColumnsKeepingItsCards()
{
    CardGrid grid(3);
    QList<QLabel *> cards;
    for (int i = 0; i < 5; ++i) {
        cards.append(new QLabel(QString::number(i)));
        grid.addCard(cards.last());
    }
    auto *layout = qobject_cast<QGridLayout *>(grid.layout());
    QVERIFY(layout);
    // Gives a card's cell as (column, row), in the order of x and y, which is the reverse of the
    // order the layout reports.
    const auto cellOf = [&](QWidget *w) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(layout->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return QPoint(column, row);
    };
    // The fifth card, index 4, in three columns: 4 % 3 = 1 and 4 / 3 = 1.
    QCOMPARE(cellOf(cards.at(4)), QPoint(1, 1));
    grid.setColumns(2);
    QCOMPARE(grid.columns(), 2);
    // A card added again without being taken out first would show up here as a sixth item.
    QCOMPARE(layout->count(), 5);
    // Index i belongs in column i % 2 and row i / 2, so card 4 starts the third row.
    const QList<QPoint> expected{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(cellOf(cards.at(i)), expected.at(i));
    // QGridLayout remembers the stretch of a column that no longer holds anything. Unless it is
    // reset, the unused third column would go on taking a share of the width.
    QCOMPARE(layout->columnStretch(2), 0);
    grid.setColumns(3);
    QCOMPARE(cellOf(cards.at(4)), QPoint(1, 1));
    // Going back to three columns has to restore the stretch, or the third column would be
    // narrower than the others.
    QCOMPARE(layout->columnStretch(2), 1);
}

void KitWidgetsTest::cardGridRebuildKeepsTheFocus_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("focused"); // a card, or "field" for the line edit beside the grid
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("expected"); // the card whose "open" button has the focus, "grid" or "field"
    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    QTest::newRow("the same cards") << true << abc << u"B"_s << abc << u"B"_s;
    // B moves from index 1 to index 2, so focus given back by place alone would land on A.
    QTest::newRow("a card put before it") << true << abc << u"B"_s << QStringList{u"X"_s, u"A"_s, u"B"_s, u"C"_s}
                                          << u"B"_s;
    QTest::newRow("moved to the end") << true << abc << u"A"_s << QStringList{u"B"_s, u"C"_s, u"A"_s} << u"A"_s;
    // B stood at index 1, and after the rebuild that place belongs to C.
    QTest::newRow("its card gone: the one in its place") << true << abc << u"B"_s << QStringList{u"A"_s, u"C"_s}
                                                         << u"C"_s;
    // C stood at index 2, which two cards no longer reach, so the focus falls back to the last
    // index there is, 1.
    QTest::newRow("the last card gone: the one before") << true << abc << u"C"_s << QStringList{u"A"_s, u"B"_s}
                                                        << u"B"_s;
    QTest::newRow("no cards left: stays on the grid") << true << abc << u"A"_s << QStringList() << u"grid"_s;
    // Without keys nothing links the new cards to the old ones, so index 1 is all there is to go
    // by, and that is Y.
    QTest::newRow("unnamed cards: by place") << false << abc << u"B"_s << QStringList{u"X"_s, u"Y"_s, u"Z"_s}
                                             << u"Y"_s;
    // The rebuild must not pull the focus into the grid when the user was working elsewhere.
    QTest::newRow("focus outside the grid stays there") << true << abc << u"field"_s << abc << u"field"_s;
}

// A grid redrawn under the user (a list read again in the background) gives the keyboard focus back
// to the same control of the same record's card, so that the next key press still reaches it.
void KitWidgetsTest::cardGridRebuildKeepsTheFocus()
{
    QFETCH(bool, named);
    QFETCH(QStringList, before);
    QFETCH(QString, focused);
    QFETCH(QStringList, after);
    QFETCH(QString, expected);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    auto *grid = new CardGrid(3, &window);
    // Stands after the grid as the next widget that can take focus. Qt passes the focus along when
    // the focused widget goes away, so this is where it would end up if the grid did not hold on
    // to it.
    auto *outside = new QPushButton(u"Outside"_s, &window);
    layout->addWidget(field);
    layout->addWidget(grid);
    layout->addWidget(outside);
    QStringList opened;
    // Refills the grid as a screen does after a new read: the cards and buttons are new objects
    // every time, so the focus can't be kept through an old pointer.
    const auto fill = [&](const QStringList &names) {
        grid->clear();
        for (const QString &name : names) {
            auto *card = new QFrame(grid);
            // The name is set for the unnamed rows too, because the test finds cards by it. The
            // grid is given a key only through setCardKey().
            card->setObjectName(name);
            if (named)
                CardGrid::setCardKey(card, name);
            auto *row = new QHBoxLayout(card);
            // "edit" comes first, so a grid that merely focuses the first control of the right
            // card is caught.
            for (const char *control : {"edit", "open"}) {
                auto *b = new QPushButton(QString::fromLatin1(control), card);
                b->setObjectName(QString::fromLatin1(control));
                row->addWidget(b);
                // name and control are captured by value because both loop variables are gone by
                // the time a click arrives. The characters behind control are string literals and
                // outlive the loop.
                connect(b, &QPushButton::clicked, &window,
                        [&opened, name, control] { opened.append(name + u'/' + QString::fromLatin1(control)); });
            }
            grid->addCard(card);
        }
    };
    fill(before);
    window.show();
    // Keyboard focus and key events go to the active window, so being merely exposed is not enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (focused == u"field"_s)
        field->setFocus();
    else
        grid->findChild<QFrame *>(focused)->findChild<QPushButton *>(u"open"_s)->setFocus();
    // Makes sure the focus was set before the rebuild, since otherwise its return would mean
    // nothing.
    QVERIFY(window.focusWidget());

    fill(after);
    // Sent to the window instead of a widget, so that Qt itself picks the receiver. Space clicks a
    // focused button, and the click is then recorded in opened.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space); // to whatever has the focus, as a real key
    QTRY_VERIFY(window.focusWidget());
    if (expected == u"field"_s) {
        QCOMPARE(window.focusWidget(), field);
        // In the line edit the space is just typed text, so no card may have recorded a click.
        QVERIFY(opened.isEmpty());
    } else if (expected == u"grid"_s) {
        QCOMPARE(window.focusWidget(), grid);
        QVERIFY(opened.isEmpty()); // the key did not land on a control elsewhere
        // A click on this button is not recorded in opened, so its focus is checked directly.
        QVERIFY(!outside->hasFocus());
    } else {
        // The controls have the same names in every card, so the parent's name is needed to tell
        // which card was reached.
        QCOMPARE(window.focusWidget()->objectName(), u"open"_s);
        QCOMPARE(window.focusWidget()->parentWidget()->objectName(), expected);
        // The whole list is compared: exactly one click, from the new card.
        QCOMPARE(opened, QStringList{expected + u"/open"_s});
    }
}

void KitWidgetsTest::paginationNavigates_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The test uses 100 items at 10 to a page, so there are ten pages and "Last Page" leads to 10.
    QTest::newRow("first") << "First Page" << 4 << 1;
    QTest::newRow("previous") << "Previous Page" << 4 << 3;
    QTest::newRow("next") << "Next Page" << 4 << 5;
    QTest::newRow("last") << "Last Page" << 4 << 10;
    QTest::newRow("next stops at the last") << "Next Page" << 12 << 10; // a page beyond is not corrected
}

void KitWidgetsTest::paginationNavigates()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    Pagination p;
    p.setState(from, 100, 10);
    // The spy starts after setState(), so that only signals caused by the click are counted.
    QSignalSpy changed(&p, &Pagination::pageChanged);
    // For the row that starts on 12 this shows that setState() keeps a page beyond the last one as
    // given.
    QCOMPARE(p.currentPage(), from);
    QPushButton *b = navButton(p, button.toLatin1().constData());
    b->setEnabled(true); // page 12 of 10 disables "Next"; the rule itself is what is checked
    b->click();
    QCOMPARE(changed.count(), 1);
    // From page 12 "Next" would lead to 13, which is held to the last page, 10.
    QCOMPARE(changed.at(0).at(0).toInt(), to);
    QCOMPARE(p.currentPage(), to);
}

void KitWidgetsTest::paginationNumbersClickable()
{
    Pagination p;
    p.resize(900, 50);
    // 1000 items at 10 to a page make 100 pages, so the button "100" is offered from page 1 as the
    // last page.
    p.setState(1, 1000, 10);
    p.show();
    QSignalSpy changed(&p, &Pagination::pageChanged);
    for (auto *b : p.findChildren<QPushButton *>())
        if (b->property("pageNumber").toBool() && b->text() == QLatin1String("100")) {
            QTest::mouseClick(b, Qt::LeftButton);
            // The click changes which numbers are shown, while the list being walked was taken
            // before it, so the loop ends here.
            break;
        }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 100);
    // The new row of numbers has to be laid out before shownNumbers() can sort it by position.
    QCoreApplication::processEvents();
    QCOMPARE(shownNumbers(p), (QStringList{"1", "...", "97", "98", "99", "100"}));
    // Page 100 starts at 99 * 10 + 1 = 991.
    QCOMPARE(p.rangeText(), QStringLiteral("Showing 991 to 1000 of 1000 entries"));
}

void KitWidgetsTest::choosingPageSizeReturnsToFirstPage()
{
    Pagination p;
    p.setPageSizeChoiceVisible(true);
    p.setState(4, 240, 10);
    // Both signals write into one list, because two separate spies could not show which came
    // first. The size has to come first, so that a listener loading on the page signal already
    // knows it.
    QList<QString> order;
    connect(&p, &Pagination::pageSizeChanged, this, [&](int size) { order << QStringLiteral("size %1").arg(size); });
    connect(&p, &Pagination::pageChanged, this, [&](int page) { order << QStringLiteral("page %1").arg(page); });
    auto *choice = p.findChild<QComboBox *>(QStringLiteral("paginationSize"));
    QCOMPARE(choice->currentText(), QStringLiteral("10"));
    // Emitted by hand, as when a user picks an entry; setting the index from code does not emit
    // activated(). The box's own index stays where it was, so the new size has to come from the
    // index passed along.
    choice->activated(choice->findText(QStringLiteral("25")));
    QCOMPARE(order, (QList<QString>{"size 25", "page 1"}));
    QCOMPARE(p.pageSize(), 25);
    // Page 4 of the old size would start at a different item under the new one, so the choice goes
    // back to the start.
    QCOMPARE(p.currentPage(), 1);
    QCOMPARE(p.rangeText(), QStringLiteral("Showing 1 to 25 of 240 entries"));
}

void KitWidgetsTest::pageSizeOutsideOptionsShowsFirst()
{
    Pagination p;
    p.setPageSizeChoiceVisible(true);
    p.setPageSizeOptions({20, 40});
    // 15 is not among the options set just above, so the box has no entry for the size in use.
    p.setState(2, 100, 15);
    auto *choice = p.findChild<QComboBox *>(QStringLiteral("paginationSize"));
    QCOMPARE(choice->currentText(), QStringLiteral("20"));
    // Page 2 at 15 runs from 16 to 30; had the box's 20 taken over, it would read 21 to 40.
    QCOMPARE(p.rangeText(), QStringLiteral("Showing 16 to 30 of 100 entries")); // 15 stays in force
}

void KitWidgetsTest::pageSizeChoiceHiddenByDefault()
{
    Pagination p;
    // A child of a window that is not shown is never visible, so without this the two checks below
    // would pass whatever the default was.
    p.show();
    QVERIFY(!p.findChild<QComboBox *>(QStringLiteral("paginationSize"))->isVisible());
    QVERIFY(!p.findChild<QLabel *>(QStringLiteral("paginationRowsLabel"))->isVisible());
    // Switched on while the control is already showing, so the change has to take effect without a
    // second show().
    p.setPageSizeChoiceVisible(true);
    QCOMPARE(p.findChild<QLabel *>(QStringLiteral("paginationRowsLabel"))->text(), QStringLiteral("Rows:"));
    QVERIFY(p.findChild<QComboBox *>(QStringLiteral("paginationSize"))->isVisible());
}

void KitWidgetsTest::errorBannerHiddenWhenEmpty()
{
    QWidget host;
    auto *banner = new ErrorBanner(&host);
    // Showing the host also shows its children, except those hidden explicitly, so this checks
    // that the empty banner hides itself.
    host.show();
    QVERIFY(!banner->isVisible());
    banner->setMessage(QStringLiteral("Could not load students."));
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->findChild<QLabel *>(QStringLiteral("errorBannerText"))->text(),
             QStringLiteral("Could not load students."));
    banner->clear();
    QVERIFY(!banner->isVisible());
}

void KitWidgetsTest::offlineBannerReadsMarkers()
{
    QWidget host;
    auto *banner = new OfflineBanner(&host);
    host.show();
    // An ordinary response has no marker, and the banner stays away.
    banner->setFromResponse(QJsonObject{{"data", QJsonArray()}});
    QVERIFY(!banner->isVisible());
    // With the marker but no time, the wording has to do without one.
    banner->setFromResponse(QJsonObject{{"_fromOfflineCache", true}});
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->text(),
             QStringLiteral("You're offline. Showing data saved earlier; changes sync when you're back online."));
    banner->setFromResponse(QJsonObject{{"_fromOfflineCache", true}, {"_cachedAt", "2024-01-02T03:04:05.000Z"}});
    // Only the beginning is compared, which leaves the written form of the time open.
    QVERIFY(banner->text().startsWith(QStringLiteral("You're offline. Showing data saved at ")));
    // Turns the banner off directly, although the last response read was marked as offline.
    banner->setState(false);
    QVERIFY(!banner->isVisible());
}

void KitWidgetsTest::statesAndHeader()
{
    LoadingState loading;
    // The label ends in the single ellipsis character, unlike the three dots in the pagination
    // gaps.
    QCOMPARE(loading.label(), QStringLiteral("Loading…"));
    EmptyState empty(QStringLiteral("No students yet"));
    empty.show();
    // A label without text is hidden instead of left as an empty line, and setting the text later
    // has to bring it back.
    QVERIFY(!empty.findChild<QLabel *>(QStringLiteral("emptyStateDescription"))->isVisible());
    empty.setDescription(QStringLiteral("Add a student to begin."));
    QVERIFY(empty.findChild<QLabel *>(QStringLiteral("emptyStateDescription"))->isVisible());
    // No icon was asked for, so this one is the widget's default.
    QVERIFY(!empty.findChild<QLabel *>(QStringLiteral("emptyStateIcon"))->pixmap().isNull());

    PageHeader header(QStringLiteral("users"), QStringLiteral("Students"));
    header.show();
    // A header built with only an icon and a title hides both optional labels.
    QVERIFY(!header.findChild<QLabel *>(QStringLiteral("pageHeaderSubtitle"))->isVisible());
    QVERIFY(!header.findChild<QLabel *>(QStringLiteral("pageHeaderBadge"))->isVisible());
    header.setBadge(QStringLiteral("312"));
    header.setSubtitle(QStringLiteral("Everyone enrolled this session"));
    QVERIFY(header.findChild<QLabel *>(QStringLiteral("pageHeaderBadge"))->isVisible());
    auto *action = new QPushButton(QStringLiteral("Export"));
    header.addAction(action);
    header.resize(1000, 90);
    // The new size and the added button reach the layout through events, so x() is not meaningful
    // before they have run.
    QCoreApplication::processEvents();
    QVERIFY(action->x() > header.width() / 2); // actions sit at the right

    PageFrame frame;
    // Wider than the column may grow, so that the limit and the centring both come into play.
    frame.resize(1800, 600);
    frame.addWidget(new QLabel(QStringLiteral("content")));
    frame.show();
    QCoreApplication::processEvents();
    QCOMPARE(frame.column()->width(), PageFrame::kMaxWidth);
    const int left = frame.column()->x();
    // geometry().right() is the last pixel inside the column, hence the extra 1: a column at x =
    // 200 that is 1400 wide ends at 1599, and in 1800 pixels that leaves 1800 - 1599 - 1 = 200.
    const int right = frame.widget()->width() - frame.column()->geometry().right() - 1;
    // An odd remainder can't be halved evenly, so one pixel of difference is allowed.
    QVERIFY(qAbs(left - right) <= 1);
}

void KitWidgetsTest::iconsRenderAtDevicePixelRatio()
{
    const QPixmap crisp = iconPixmap(QStringLiteral("inbox"), QColor(Qt::red), 18, 2.0);
    // 18 logical pixels at a ratio of 2.0 take 36 real ones each way.
    QCOMPARE(crisp.size(), QSize(36, 36));
    QCOMPARE(crisp.devicePixelRatio(), 2.0);
    const QImage image = crisp.toImage();
    bool red = false;
    // One nearly solid red pixel is enough. The loose limits allow for smoothed edges, where the
    // colour is blended or partly transparent.
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor c = image.pixelColor(x, y);
            red = c.alpha() > 200 && c.red() > 200 && c.green() < 60;
        }
    QVERIFY2(red, "currentColor was not replaced with the requested colour");
    QVERIFY(!icon(QStringLiteral("inbox")).isNull());
    // An unknown name gives a null icon that callers can test for.
    QVERIFY(icon(QStringLiteral("no-such-icon")).isNull());
    // Here the ratio is asked of the QIcon, which has to draw at 24 * 2 = 48 pixels instead of
    // handing back a smaller picture.
    QCOMPARE(icon(QStringLiteral("inbox")).pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
}

QTEST_MAIN(KitWidgetsTest)
#include "KitWidgetsTest.moc"
