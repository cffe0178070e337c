#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace korvex {

class AttendanceRegisterModel;

// The status cell: the four marks as buttons side by side, the chosen one filled in its colour.
class AttendanceStatusDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where each of the four buttons sits in a cell.
    static QList<QRect> buttonRects(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

// The register table, marked from the keyboard: Up and Down (and Tab, Shift+Tab) move between the
// students' marks, P, L, A and E mark the current student and move to the next, Left and Right step
// the current student's mark, Enter asks for the register to be saved. The mark is the only stop of a
// row, and typed letters never search for a student.
class AttendanceRegisterView : public QTableView {
    Q_OBJECT
public:
    explicit AttendanceRegisterView(QWidget *parent = nullptr);
    void setRegisterModel(AttendanceRegisterModel *model);
    void keyboardSearch(const QString &) override {}

Q_SIGNALS:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    AttendanceRegisterModel *m_model = nullptr;
};

} // namespace korvex
