#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class QTableView;

namespace korvex {

// Keeps a table's columns as wide as what they show: each column as wide as its widest cell and its
// title, never narrower than the width the screen gave it and at most kMaxWidth (a longer text is
// cut and its cell's tooltip holds it), and one column (the last unless told) takes the room left.
// A date, an amount, a name, a badge or a drawn action is never squeezed; a table wider than the
// page scrolls sideways inside itself. Columns are fitted again when the rows or the table's width
// change. The table's header must not stretch a section itself.
// Columns that give way (what the record's own view shows again: who decided, the section) are hidden,
// in the order given, while the others would not fit the table's width, and shown again when they do;
// the columns that name the row and its actions stay in view.
class ColumnFitter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;

    // fillColumn: the column that takes the room left over; -1 for the last one shown.
    explicit ColumnFitter(QTableView *table, int fillColumn = -1);

    void fit();
    // The columns hidden, first to last, when the columns need more than the table shows.
    void setColumnsThatGiveWay(const QList<int> &columns);
    bool gaveWay(int column) const { return m_gaveWay.contains(column); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void schedule();

    QTableView *m_table;
    int m_fillColumn;
    QObject *m_model = nullptr;
    QHash<int, int> m_givenWidths;
    QList<int> m_giveWay;
    QSet<int> m_gaveWay;
    bool m_pending = false;
};

} // namespace korvex
