#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QFrame;
class QVBoxLayout;

namespace korvex {

class ColumnFitter;

namespace finance {
// Model roles the finance tables share.
enum Role {
    ToneRole = Qt::UserRole + 40, // "good", "wait", "bad", "neutral" or "action": the cell is drawn as a pill
    SubtextRole,                  // a second, smaller line under the cell's text
};
} // namespace finance

// Draws pill cells (status badges, row actions) and two-line cells; other cells as usual.
class FinanceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// A white card that holds a list, with its column layout (`spacing` < 0 keeps the style's).
QFrame *listCard(QWidget *parent, QVBoxLayout **layout, int spacing = -1);
// The area of a list card that its table and pages go in, shown through the list's states.
QWidget *listContent(QWidget *card, QVBoxLayout **layout);

// A read-only table of one page of records: whole-row selection, no row numbers, the last column
// stretched. A click on a pill of tone "action", or Enter on a row, asks for that row's action.
class FinanceTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 46;

    explicit FinanceTableView(QWidget *parent = nullptr);
    // The column whose pill is the row's action (Enter triggers it); -1 for none.
    void setActionColumn(int column) { m_actionColumn = column; }
    // Columns hidden, first to last, while the others would not fit the table's width (what the
    // record's own dialog shows again); the row's name and its action stay in view.
    void setColumnsThatGiveWay(const QList<int> &columns);
    // Room for every row of the current page, so the page scrolls as a whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void actionRequested(int row, int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_actionColumn = -1;
    ColumnFitter *m_fitter = nullptr;
};

} // namespace korvex
