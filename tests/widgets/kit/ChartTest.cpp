// The charts offscreen: which bar or slice answers the pointer, what its tooltip says, and how outside
// labels are shown.
#include "kit/Chart.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the bar and donut charts as a user would, by resizing them, feeding them data and then
// asking for indexes, tooltip texts or a grabbed image. The months built here serve several tests
// and mix a large value, a small one, a zero and an entry with its own tooltip. Hit points are
// computed from the geometry for a fixed widget size, so a chart must be resized before its bars
// or slices are looked up. Painting is judged by searching the grabbed pixels for a series colour.
QList<ChartDatum> months()
{
    return {{u"Jan"_s, 1200000, {}}, {u"Feb"_s, 350000, {}}, {u"Mar"_s, 0, {}}, {u"Apr"_s, 2400000.5, u"April: best month"_s}};
}

// Needs an exact match, so blended edge pixels don't count; a shape must leave at least one pixel
// of its pure colour.
bool contains(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

class ChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void barUnderThePointer();
    void tooltipTexts();
    void tooltipShowsMarkupAsTyped();
    void donutSlicesAndLegend();
    void emptyChartsDrawTheirNote();
    void valueTextIsFixedAndGrouped_data();
    void valueTextIsFixedAndGrouped();
};

void ChartTest::barUnderThePointer()
{
    BarChart chart;
    chart.resize(480, 260);
    chart.setData(months());
    // The y stays at 200 for each month, so the hit covers the column and not just the painted
    // bar: March has height 0 and must still answer 2.
    for (int i = 0; i < 4; ++i) {
        const QRectF bar = chart.barRect(i);
        QCOMPARE(chart.indexAt(QPointF(bar.center().x(), 200)), i);
    }
    // Taller value, taller bar; the empty month still has its column.
    QVERIFY(chart.barRect(3).height() > chart.barRect(0).height());
    QVERIFY(chart.barRect(0).height() > chart.barRect(1).height());
    QCOMPARE(chart.barRect(2).height(), 0.0);
    QCOMPARE(chart.indexAt(QPointF(2, 100)), -1); // the axis figures
    QCOMPARE(chart.indexAt(QPointF(479, 100)), -1);
    // Hover follows the mouse and leaves with it.
    chart.show();
    // The move reaches the chart through the event loop, hence the retrying compare after it.
    QTest::mouseMove(&chart, chart.barRect(1).center().toPoint());
    QTRY_COMPARE(chart.hoveredIndex(), 1);
}

void ChartTest::tooltipTexts()
{
    BarChart chart;
    chart.setValueSuffix(u" students"_s);
    chart.setData(months());
    QCOMPARE(chart.tooltipFor(0), u"Jan: 1,200,000 students"_s);
    // An entry's own text replaces the whole tooltip, so neither the value nor the suffix appears.
    QCOMPARE(chart.tooltipFor(3), u"April: best month"_s);
    QCOMPARE(chart.tooltipFor(4), QString());
    QCOMPARE(chart.tooltipFor(-1), QString());
}

void ChartTest::tooltipShowsMarkupAsTyped()
{
    BarChart chart;
    chart.resize(480, 260);
    chart.setData({{u"<b>JSS 1</b><img src=x>"_s, 40, {}}});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QPoint at = chart.barRect(0).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QTextDocument shown;
    // A tooltip may hold rich text, so its raw string would show escapes. Rendering it first
    // yields the characters a user reads, which must equal the label as typed.
    shown.setHtml(QToolTip::text());
    QCOMPARE(shown.toPlainText(), u"<b>JSS 1</b><img src=x>: 40"_s);
    QToolTip::hideText();
}

void ChartTest::donutSlicesAndLegend()
{
    DonutChart chart;
    chart.resize(420, 240);
    chart.setData({{u"Present"_s, 75, {}}, {u"Absent"_s, 25, {}}});
    chart.setCentreText(u"75%"_s);
    // Twelve to nine o'clock (clockwise) is the first slice, the last quarter the second.
    const double side = std::min(240 - 16, 420 / 2 - 16);
    const QPointF centre(8 + side / 2, 120);
    const double r = side / 2 * 0.8;
    QCOMPARE(chart.indexAt(centre + QPointF(r, 0)), 0);      // three o'clock
    QCOMPARE(chart.indexAt(centre + QPointF(0, r)), 0);      // six o'clock
    // About 14 degrees past nine o'clock, or 284 clockwise from twelve; the first slice ends at
    // 270.
    QCOMPARE(chart.indexAt(centre + QPointF(-r, -r / 4)), 1); // just before twelve
    QCOMPARE(chart.indexAt(centre), -1);                     // the hole
    QCOMPARE(chart.tooltipFor(1), u"Absent: 25"_s);
    const QImage image = chart.grab().toImage();
    QVERIFY(contains(image, chartColour(0)));
    QVERIFY(contains(image, chartColour(1)));
    QVERIFY(!contains(image, chartColour(2)));
}

void ChartTest::emptyChartsDrawTheirNote()
{
    BarChart bars;
    bars.resize(300, 200);
    // Data whose values are all zero counts as empty, unlike the single zero month among others
    // above.
    bars.setData({{u"Jan"_s, 0, {}}});
    QCOMPARE(bars.indexAt(QPointF(150, 100)), -1);
    DonutChart donut;
    donut.resize(300, 200);
    donut.setEmptyText(u"No attendance yet"_s);
    QCOMPARE(donut.indexAt(QPointF(50, 100)), -1);
    // Only the note is drawn, no bar and no slice.
    QVERIFY(!contains(donut.grab().toImage(), chartColour(0)));
    QVERIFY(!contains(bars.grab().toImage(), chartColour(0)));
    // Shows that the colour search does find a bar once there is data, so the negative checks
    // above mean something.
    bars.setData(months());
    QVERIFY(contains(bars.grab().toImage(), chartColour(0)));
}

void ChartTest::valueTextIsFixedAndGrouped_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1234567.0 << u"1,234,567"_s;
    QTest::newRow("decimals") << 98.5 << u"98.5"_s;
    // Default number formatting would switch to an exponent at this size.
    QTest::newRow("large") << 1.23456789e12 << u"1,234,567,890,000"_s;
    QTest::newRow("negative") << -4500.25 << u"-4,500.25"_s;
}

void ChartTest::valueTextIsFixedAndGrouped()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    BarChart chart;
    QCOMPARE(chart.valueText(value), text);
}

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
