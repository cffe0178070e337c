#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace korvex {

// One bar or one slice. An empty tooltip shows "<label>: <value><suffix>".
struct ChartDatum {
    QString label;
    double value = 0;
    QString tooltip;
};

// The house palette for series, by position (primary first); screens use it for matching legends.
QColor chartColour(int index);

// Labels and tooltips come from the service (class names, months); both are drawn as plain text.
class ChartBase : public QWidget {
    Q_OBJECT
public:
    explicit ChartBase(QWidget *parent = nullptr);

    void setData(QList<ChartDatum> data);
    const QList<ChartDatum> &data() const { return m_data; }
    void setValueSuffix(QString suffix);
    QString valueSuffix() const { return m_suffix; }
    // Shown in place of the chart when every value is zero or there is no datum.
    void setEmptyText(QString text);

    // The datum under a point of the widget, or -1.
    virtual int indexAt(const QPointF &pos) const = 0;
    int hoveredIndex() const { return m_hovered; }
    QString tooltipFor(int index) const;
    QString valueText(double value) const;

protected:
    bool event(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool isEmptyChart() const;
    void paintEmpty(class QPainter &p) const;

    QList<ChartDatum> m_data;
    QString m_suffix;
    QString m_emptyText;
    int m_hovered = -1;
};

// Vertical bars on a light grid with a rounded top, the value above each bar and the label below.
class BarChart : public ChartBase {
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);
    int indexAt(const QPointF &pos) const override;
    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {200, 160}; }
    QRectF barRect(int index) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF plotRect() const;
    double axisMaximum() const;
};

// A ring of slices with a text in the middle and a legend at the side (label, value and share).
class DonutChart : public ChartBase {
    Q_OBJECT
public:
    explicit DonutChart(QWidget *parent = nullptr);
    void setCentreText(QString text);
    QString centreText() const { return m_centre; }
    int indexAt(const QPointF &pos) const override;
    QSize sizeHint() const override { return {420, 240}; }
    QSize minimumSizeHint() const override { return {260, 160}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF ringRect() const;
    QRectF legendRow(int index) const;
    double total() const;

    QString m_centre;
};

} // namespace korvex
