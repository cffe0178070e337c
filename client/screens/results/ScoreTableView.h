#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

namespace korvex {

// The score sheet's table: CA and exam cells are typed into in place, marks the edit dialog would
// refuse are flagged, the grade takes its band's colour. Colours come from the style sheet.
// Tab, Shift+Tab, Enter and the arrows move only between mark cells, row by row in reading order, so
// that a number typed after a move always lands in a mark of the student it was meant for; the view
// never searches by typed text. As in any grid, typing on a cell replaces its mark; Up, Down, Enter
// and Tab store it and move on, and so do Left and Right unless the cell was opened with F2 or a
// double click to correct the text; Escape puts back the mark as it was; Delete clears it.
class ScoreTableView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor flagBackground MEMBER m_flagBackground)
    Q_PROPERTY(QColor flagText MEMBER m_flagText)
    Q_PROPERTY(QColor greenText MEMBER m_green)
    Q_PROPERTY(QColor blueText MEMBER m_blue)
    Q_PROPERTY(QColor amberText MEMBER m_amber)
    Q_PROPERTY(QColor orangeText MEMBER m_orange)
    Q_PROPERTY(QColor redText MEMBER m_red)
public:
    explicit ScoreTableView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;

    QColor flagBackground() const { return m_flagBackground; }
    QColor flagText() const { return m_flagText; }
    QColor toneColour(const QString &tone) const;

    // Type-to-find would turn the digits of a mark into a jump to another student.
    void keyboardSearch(const QString &) override {}

    // Whether the editor being opened was opened by typing on the cell (its text is replaced, and
    // Left and Right leave it) rather than with F2 or a double click.
    bool openingByTyping() const { return m_openingByTyping; }
    // Makes the mark cell one move away from the current one current (no editor is opened).
    void moveFromCurrent(CursorAction action);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

public:
    using QTableView::edit;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ScoreCellDelegate; // moves the cursor when its editor is left

    bool isMarkCell(int row, int column) const;
    // The mark cell `step` cells (±1) from (row, column) in reading order; invalid past either end.
    QModelIndex stepInReadingOrder(int row, int column, int step) const;

    void fitColumns();

    bool m_openingByTyping = false;

    QColor m_flagBackground{0xFE, 0xE2, 0xE2};
    QColor m_flagText{0xB9, 0x1C, 0x1C};
    QColor m_green{0x15, 0x80, 0x3D};
    QColor m_blue{0x1D, 0x4E, 0xD8};
    QColor m_amber{0xB4, 0x53, 0x09};
    QColor m_orange{0xC2, 0x41, 0x0C};
    QColor m_red{0xB9, 0x1C, 0x1C};
};

// Edits a mark as typed text: every keystroke stores the number at once (blank when the text is
// empty); only digits, one point and a leading minus are taken. The keys that leave the cell are
// handled here (see ScoreTableView).
class ScoreCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

public:
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace korvex
