/*
 * Gives the finance lists their card, cell drawing and table behaviour. The model steers the
 * drawing through its roles: a tone turns a cell into a pill, a subtext adds a second line, and
 * the tone wins when both are set. The view installs the delegate and turns a click or Enter into
 * actionRequested, leaving the action to the listener. kRowHeight ties the parts together, since
 * the delegate, the vertical header and the size hint all count on it.
 */
#include "FinanceTable.h"

#include "kit/ColumnFitter.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvex {

// The caller must pass a valid address in `layout`; the new layout is stored there for it to fill.
// The layout belongs to the card and is deleted with it.
QFrame *listCard(QWidget *parent, QVBoxLayout **layout, int spacing)
{
    auto *card = new QFrame(parent);
    card->setProperty("card", true);
    *layout = new QVBoxLayout(card);
    (*layout)->setContentsMargins(16, 14, 16, 14);
    if (spacing >= 0)
        (*layout)->setSpacing(spacing);
    return card;
}

QWidget *listContent(QWidget *card, QVBoxLayout **layout)
{
    auto *content = new QWidget(card);
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(12);
    return content;
}

namespace {

struct Tone {
    QColor text, fill;
};

// The house status colours: green for good, amber for waiting, red for bad, grey for neither.
Tone toneOf(const QString &name)
{
    if (name == QLatin1String("good"))
        return {QColor(0x15, 0x80, 0x3D), QColor(0xDC, 0xFC, 0xE7)};
    if (name == QLatin1String("wait"))
        return {QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7)};
    if (name == QLatin1String("bad"))
        return {QColor(0xB9, 0x1C, 0x1C), QColor(0xFE, 0xE2, 0xE2)};
    if (name == QLatin1String("action"))
        return {QColor(0x00, 0x12, 0xBF), QColor(0xEE, 0xF0, 0xFF)};
    return {QColor(0x47, 0x55, 0x69), QColor(0xF1, 0xF5, 0xF9)};
}

QFont smaller(const QFont &font)
{
    QFont f = font;
    // A font has its size in points or in pixels, and the unit not in use reads as -1. 10 points
    // become 8.6; 14 pixels become 12, while 10 pixels would give 8 and are raised to 9.
    if (font.pointSizeF() > 0)
        f.setPointSizeF(font.pointSizeF() * 0.86);
    else if (font.pixelSize() > 0)
        f.setPixelSize(std::max(9, int(font.pixelSize() * 0.86)));
    return f;
}

} // namespace

void FinanceCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString tone = index.data(finance::ToneRole).toString();
    const QString sub = index.data(finance::SubtextRole).toString();
    if (tone.isEmpty() && sub.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With the text removed, the style draws just the cell's background and selection. Otherwise
    // the text would appear a second time beneath the custom drawing.
    background.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect area = option.rect.adjusted(8, 0, -8, 0);
    if (!tone.isEmpty()) {
        // A toned cell without text gets no pill, as for a row that offers no action. The restore
        // here balances the save above.
        if (text.isEmpty()) {
            painter->restore();
            return;
        }
        QFont font = smaller(option.font);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics fm(font);
        // The pill is 20 pixels wider than its text but never wider than the cell. Text 60 wide
        // gives a pill of 80 with 68 for the text, so it shows whole; in an area of 50 it is cut
        // to 38 with an ellipsis.
        const int w = std::min(area.width(), fm.horizontalAdvance(text) + 20);
        const QRect pill(area.left(), area.center().y() - (fm.height() + 8) / 2, w, fm.height() + 8);
        const Tone t = toneOf(tone);
        painter->setPen(Qt::NoPen);
        painter->setBrush(t.fill);
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setFont(font);
        painter->setPen(t.text);
        painter->drawText(pill, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, pill.width() - 12));
    } else {
        QFont main = option.font;
        main.setWeight(QFont::DemiBold);
        const QFont subFont = smaller(option.font);
        const QFontMetrics mm(main), sm(subFont);
        // Centres both lines and their gap of 2 as one block. With line heights of 18 and 15 the
        // block is 35 high, starts 17 above the centre, and the second line begins 20 below the
        // first.
        int y = area.center().y() - (mm.height() + 2 + sm.height()) / 2;
        painter->setFont(main);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(area.left(), y, area.width(), mm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          mm.elidedText(text, Qt::ElideRight, area.width()));
        y += mm.height() + 2;
        painter->setFont(subFont);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), y, area.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          sm.elidedText(sub, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize FinanceCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), FinanceTableView::kRowHeight));
    // Adds room for the pill's padding, which the base hint does not count.
    size.setWidth(size.width() + 24);
    return size;
}

FinanceTableView::FinanceTableView(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new FinanceCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No vertical scroll bar is needed because sizeHint asks for the height of all rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // Rows must keep one height, because sizeHint multiplies the row count by kRowHeight.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Dates, amounts, badges and actions keep their whole width; the last column takes the room left.
    m_fitter = new ColumnFitter(this);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // A click is judged by the cell's own tone and text, not by m_actionColumn, so pills in
    // several columns can each ask for their action.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.data(finance::ToneRole).toString() == QLatin1String("action") &&
            !index.data(Qt::DisplayRole).toString().isEmpty())
            Q_EMIT actionRequested(index.row(), index.column());
    });
}

void FinanceTableView::setColumnsThatGiveWay(const QList<int> &columns)
{
    m_fitter->setColumnsThatGiveWay(columns);
}

QSize FinanceTableView::sizeHint() const
{
    // A missing model counts as no rows, and an empty table still keeps the height of one. Ten
    // rows take 460 pixels, plus the header, the frame and the horizontal scroll bar when it
    // shows.
    const int rows = model() ? model()->rowCount() : 0;
    const int h = horizontalHeader()->sizeHint().height() + std::max(1, rows) * kRowHeight + 2 * frameWidth() +
                  (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
    return {QTableView::sizeHint().width(), h};
}

QSize FinanceTableView::minimumSizeHint() const
{
    // The minimum height equals the full hint, since rows squeezed out of view would have no
    // scroll bar to reach them. The width may shrink to 200.
    return {200, sizeHint().height()};
}

void FinanceTableView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        m_actionColumn >= 0) {
        // Enter works from whichever cell of the row is current, because the action cell is looked
        // up by row. If that cell has no text, the key goes on to the table's usual handling.
        const QModelIndex cell = model()->index(currentIndex().row(), m_actionColumn);
        if (!cell.data(Qt::DisplayRole).toString().isEmpty()) {
            Q_EMIT actionRequested(cell.row(), m_actionColumn);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace korvex
