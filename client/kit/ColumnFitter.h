#pragma once

#include <QHash>
#include <QObject>

class QTableView;

namespace korvex {

// Keeps a table's columns as wide as what they show: each column as wide as its widest cell and its
// title, never narrower than the width the screen gave it and at most kMaxWidth (a longer text is
// cut and its cell's tooltip holds it), and one column (the last unless told) takes the room left.
// A date, an amount, a name, a badge or a drawn action is never squeezed; a table wider than the
// page scrolls sideways inside itself. Columns are fitted again when the rows or the table's width
// change. The table's header must not stretch a section itself.
class ColumnFitter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 360;

    // fillColumn: the column that takes the room left over; -1 for the last one shown.
    explicit ColumnFitter(QTableView *table, int fillColumn = -1);

    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void schedule();

    QTableView *m_table;
    int m_fillColumn;
    QObject *m_model = nullptr;
    QHash<int, int> m_givenWidths;
    bool m_pending = false;
};

} // namespace korvex
