/*
 * Draws bar and ring charts and answers which datum lies under the pointer. setData() replaces the
 * list and schedules a repaint; painting and hit testing then work from the same rectangles, so
 * what is drawn and what reacts stay in step. Mouse moves store the result of indexAt() in
 * m_hovered, which the paint code reads to highlight one datum, while tooltip events ask indexAt()
 * afresh. Values that are not finite or not above zero get no bar height and no slice, and a chart
 * with nothing else shows its empty text.
 */
#include "Chart.h"

#include "PlainText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>
#include <numbers>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kText(0x30, 0x39, 0x72);
const QColor kMuted(0x6B, 0x70, 0x94);
const QColor kGrid(0xE6, 0xE8, 0xF5);
const QColor kTrack(0xEE, 0xF0, 0xFA);

// Formats with comma grouping, at most the given decimals and no trailing zeros. 1234567.5 with
// two decimals becomes 1234567.50, then 1234567.5, and commas go in from the right at positions 4
// and 1: 1,234,567.5.
QString grouped(double value, int decimals)
{
    QString text = QString::number(std::fabs(value), 'f', decimals);
    // Zeros are trimmed only behind a decimal point, so 100 with no decimals keeps its zeros.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    const qsizetype point = text.contains(u'.') ? text.indexOf(u'.') : text.size();
    for (qsizetype i = point - 3; i > 0; i -= 3)
        text.insert(i, u',');
    // The sign is added last so that it does not shift the grouping, and a negative value that
    // rounds to 0 loses it: -0.001 with two decimals gives 0.
    return (value < 0 && text != u"0"_s ? u"-"_s : QString()) + text;
}

// A round axis top: 1, 2 or 5 times a power of ten, at or above the largest value.
double niceCeiling(double value)
{
    // log10 has no finite result for zero, and barRect() divides by this top, so an axis without
    // positive values ends at 1.
    if (value <= 0)
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    // For 230 the power is 100 and the first step to reach it is 2.5, giving 250; for 100, step 1
    // already fits.
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * power >= value)
            return step * power;
    }
    return 10 * power;
}

} // namespace

QColor chartColour(int index)
{
    static const QColor kSeries[] = {QColor(0x00, 0x12, 0xBF), QColor(0x4D, 0x44, 0xB5), QColor(0x16, 0xA3, 0x4A),
                                     QColor(0xD9, 0x77, 0x06), QColor(0x0E, 0xA5, 0xE9), QColor(0xDB, 0x27, 0x77),
                                     QColor(0x0D, 0x94, 0x88), QColor(0x93, 0x33, 0xEA)};
    constexpr int count = int(std::size(kSeries));
    // Indexes wrap in both directions: 8 gives entry 0, and -1 gives (-1 + 8) % 8 = 7, because %
    // keeps the sign of a negative index.
    return kSeries[((index % count) + count) % count];
}

ChartBase::ChartBase(QWidget *parent) : QWidget(parent), m_emptyText(u"Nothing to show yet"_s)
{
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // highlight.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void ChartBase::setData(QList<ChartDatum> data)
{
    m_data = std::move(data);
    // The old index may point past the end of the new list or at another datum.
    m_hovered = -1;
    updateGeometry();
    update();
}

void ChartBase::setValueSuffix(QString suffix)
{
    m_suffix = std::move(suffix);
    update();
}

void ChartBase::setEmptyText(QString text)
{
    m_emptyText = std::move(text);
    update();
}

QString ChartBase::valueText(double value) const
{
    if (!std::isfinite(value))
        return u"–"_s;
    return grouped(value, 2) + m_suffix;
}

QString ChartBase::tooltipFor(int index) const
{
    if (index < 0 || index >= m_data.size())
        return {};
    const ChartDatum &d = m_data.at(index);
    return d.tooltip.isEmpty() ? d.label + u": "_s + valueText(d.value) : d.tooltip;
}

// Both charts check this before drawing or hit testing. A false result means at least one finite
// value above zero, so DonutChart::total() is positive wherever the ring code divides by it.
bool ChartBase::isEmptyChart() const
{
    for (const ChartDatum &d : m_data) {
        if (std::isfinite(d.value) && d.value > 0)
            return false;
    }
    return true;
}

void ChartBase::paintEmpty(QPainter &p) const
{
    p.setPen(kMuted);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
}

bool ChartBase::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const int index = indexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        // Labels are outside text; rich-text markup in them must show as typed.
        QToolTip::showText(help->globalPos(), u"<qt>"_s + escapeForRichText(tooltipFor(index)) + u"</qt>"_s, this);
        return true;
    }
    return QWidget::event(e);
}

void ChartBase::mouseMoveEvent(QMouseEvent *e)
{
    const int index = indexAt(e->position());
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void ChartBase::leaveEvent(QEvent *e)
{
    if (m_hovered != -1) {
        m_hovered = -1;
        update();
    }
    QWidget::leaveEvent(e);
}

// ---- bars

BarChart::BarChart(QWidget *parent) : ChartBase(parent)
{
    setObjectName(u"barChart"_s);
}

double BarChart::axisMaximum() const
{
    double largest = 0;
    for (const ChartDatum &d : m_data) {
        if (std::isfinite(d.value))
            largest = std::max(largest, d.value);
    }
    return niceCeiling(largest);
}

// Leaves room around the bars: at the left for the top axis figure, above for the value over a
// full-height bar, below for the labels. The left margin therefore changes with the data and the
// suffix.
QRectF BarChart::plotRect() const
{
    const QFontMetricsF fm(font());
    const double axisWidth = fm.horizontalAdvance(grouped(axisMaximum(), 0) + m_suffix) + 10;
    return QRectF(rect()).adjusted(axisWidth + 4, fm.height() + 8, -8, -(fm.height() + 12));
}

QRectF BarChart::barRect(int index) const
{
    if (index < 0 || index >= m_data.size())
        return {};
    const QRectF plot = plotRect();
    const double slot = plot.width() / m_data.size();
    // Bars take 60 percent of their slot, up to 56 pixels: a plot 400 wide with four data has
    // slots of 100 and bars of 56, each starting 22 into its slot.
    const double width = std::min(slot * 0.6, 56.0);
    const double value = std::isfinite(m_data[index].value) ? std::max(0.0, m_data[index].value) : 0;
    const double height = plot.height() * value / axisMaximum();
    return QRectF(plot.left() + slot * index + (slot - width) / 2, plot.bottom() - height, width, height);
}

int BarChart::indexAt(const QPointF &pos) const
{
    if (m_data.isEmpty() || isEmptyChart())
        return -1;
    const QRectF plot = plotRect();
    if (pos.x() < plot.left() || pos.x() >= plot.right() || pos.y() < 0 || pos.y() > height())
        return -1;
    // The whole column answers, so a short bar is as easy to point at as a tall one.
    const int index = int((pos.x() - plot.left()) / (plot.width() / m_data.size()));
    // Rounding in the division could yield an index equal to the size just before the right edge.
    return index < m_data.size() ? index : -1;
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_data.isEmpty() || isEmptyChart()) {
        paintEmpty(p);
        return;
    }
    const QRectF plot = plotRect();
    const QFontMetricsF fm(font());
    const double top = axisMaximum();

    // Grid and axis figures: four steps from zero to the round top.
    for (int i = 0; i <= 4; ++i) {
        const double y = plot.bottom() - plot.height() * i / 4.0;
        p.setPen(QPen(kGrid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kMuted);
        const QRectF figure(0, y - fm.height() / 2, plot.left() - 8, fm.height());
        p.drawText(figure, Qt::AlignRight | Qt::AlignVCenter, grouped(top * i / 4.0, top < 4 ? 2 : 0) + m_suffix);
    }

    const double slot = plot.width() / m_data.size();
    for (int i = 0; i < m_data.size(); ++i) {
        const QRectF bar = barRect(i);
        QColor colour = chartColour(0);
        if (m_hovered >= 0 && m_hovered != i)
            colour.setAlphaF(0.45);
        QPainterPath path;
        const double radius = std::min(6.0, bar.width() / 2);
        // The rounded rectangle reaches one radius below the axis and the clip cuts that part off,
        // leaving round top corners and a flat foot.
        path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
        p.save();
        p.setClipRect(QRectF(bar.left(), bar.top() - 1, bar.width(), bar.height() + 1));
        p.fillPath(path, colour);
        p.restore();

        const QRectF column(plot.left() + slot * i, 0, slot, height());
        p.setPen(kText);
        const QString value = valueText(m_data[i].value);
        if (fm.horizontalAdvance(value) <= slot)
            p.drawText(QRectF(column.left(), bar.top() - fm.height() - 4, slot, fm.height()), Qt::AlignCenter,
                       value);
        p.setPen(m_hovered == i ? kText : kMuted);
        const QString label = fm.elidedText(m_data[i].label, Qt::ElideRight, slot - 4);
        p.drawText(QRectF(column.left(), plot.bottom() + 6, slot, fm.height()), Qt::AlignCenter, label);
    }
}

// ---- donut

DonutChart::DonutChart(QWidget *parent) : ChartBase(parent)
{
    setObjectName(u"donutChart"_s);
}

void DonutChart::setCentreText(QString text)
{
    m_centre = std::move(text);
    update();
}

double DonutChart::total() const
{
    double sum = 0;
    for (const ChartDatum &d : m_data) {
        if (std::isfinite(d.value) && d.value > 0)
            sum += d.value;
    }
    return sum;
}

QRectF DonutChart::ringRect() const
{
    // The ring takes at most half the width so the legend fits beside it, but no less than 40
    // pixels: at 420 by 240 the side is min(224, 194) = 194.
    const double side = std::max(40, std::min(height() - 16, width() / 2 - 16));
    return QRectF(8, (height() - side) / 2.0, side, side);
}

QRectF DonutChart::legendRow(int index) const
{
    const QFontMetricsF fm(font());
    const double rowHeight = fm.height() + 10;
    const QRectF ring = ringRect();
    const double left = ring.right() + 24;
    const double rows = m_data.size() * rowHeight;
    const double top = std::max(4.0, (height() - rows) / 2.0);
    return QRectF(left, top + index * rowHeight, width() - left - 8, rowHeight);
}

int DonutChart::indexAt(const QPointF &pos) const
{
    if (isEmptyChart())
        return -1;
    for (int i = 0; i < m_data.size(); ++i) {
        if (legendRow(i).contains(pos))
            return i;
    }
    const QRectF ring = ringRect();
    const QPointF d = pos - ring.center();
    const double distance = std::hypot(d.x(), d.y());
    const double outer = ring.width() / 2;
    // The inner edge at 0.6 of the radius matches the painted ring, whose thickness of 0.2 of the
    // width is 0.4 of the radius.
    if (distance > outer || distance < outer * 0.6)
        return -1;
    // Angles run clockwise from twelve o'clock, as the slices are drawn.
    double angle = std::atan2(d.x(), -d.y());
    // atan2 returns negative angles for the left half; nine o'clock comes as -π/2 and becomes
    // 3π/2, so angles run from 0 to 2π like the slice bounds.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    const double sum = total();
    double start = 0;
    for (int i = 0; i < m_data.size(); ++i) {
        const double v = std::isfinite(m_data[i].value) ? std::max(0.0, m_data[i].value) : 0;
        const double end = start + 2 * std::numbers::pi * v / sum;
        if (v > 0 && angle >= start && angle < end)
            return i;
        start = end;
    }
    return -1;
}

void DonutChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEmptyChart()) {
        paintEmpty(p);
        return;
    }
    const QRectF ring = ringRect();
    const double thickness = ring.width() * 0.2;
    // A pen paints half its thickness to each side of the path, so the path is inset by half to
    // keep the outer edge on the ring.
    const QRectF arc = ring.adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    p.setPen(QPen(kTrack, thickness));
    p.drawEllipse(arc);

    const double sum = total();
    double start = 90.0 * 16; // twelve o'clock, in Qt's sixteenths of a degree counter-clockwise
    for (int i = 0; i < m_data.size(); ++i) {
        const double v = std::isfinite(m_data[i].value) ? std::max(0.0, m_data[i].value) : 0;
        // Negative spans run clockwise: 25 out of 100 gives -1440, which takes the first slice
        // from 1440 to 0, twelve to three o'clock.
        const double span = -360.0 * 16 * v / sum;
        if (v > 0) {
            QPen pen(chartColour(i), m_hovered == i ? thickness * 1.15 : thickness, Qt::SolidLine, Qt::FlatCap);
            p.setPen(pen);
            // Rounded only here; start itself stays fractional so rounding errors do not add up
            // around the ring.
            p.drawArc(arc, int(std::lround(start)), int(std::lround(span)));
        }
        start += span;
    }

    QFont centreFont = font();
    centreFont.setBold(true);
    centreFont.setPointSizeF(font().pointSizeF() * 1.4);
    p.setFont(centreFont);
    p.setPen(kText);
    const QRectF inner = ring.adjusted(thickness, thickness, -thickness, -thickness);
    const QString centre = QFontMetricsF(centreFont).elidedText(m_centre, Qt::ElideRight, inner.width());
    p.drawText(inner, Qt::AlignCenter, centre);
    // The legend is measured with the widget's font, so the painter must return to it.
    p.setFont(font());

    const QFontMetricsF fm(font());
    for (int i = 0; i < m_data.size(); ++i) {
        const QRectF row = legendRow(i);
        const double v = std::isfinite(m_data[i].value) ? std::max(0.0, m_data[i].value) : 0;
        if (m_hovered == i) {
            p.setPen(Qt::NoPen);
            p.setBrush(kTrack);
            p.drawRoundedRect(row, 6, 6);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(chartColour(i));
        p.drawRoundedRect(QRectF(row.left() + 6, row.center().y() - 5, 10, 10), 3, 3);
        // Each share is rounded on its own, so three equal values read 33% each. A negative value
        // shows its own figure but a share of 0%.
        const QString share = u"%1%"_s.arg(std::lround(100.0 * v / sum));
        const QString figures = valueText(m_data[i].value) + u"  ·  "_s + share;
        const double figuresWidth = fm.horizontalAdvance(figures);
        p.setPen(kMuted);
        p.drawText(row.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, figures);
        p.setPen(kText);
        const QRectF labelRect(row.left() + 24, row.top(), row.width() - 24 - figuresWidth - 14, row.height());
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_data[i].label, Qt::ElideRight, labelRect.width()));
    }
}

} // namespace korvex
