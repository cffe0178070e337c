/*
 * Draws a register as a table whose status cells hold a row of buttons, and turns clicks and keys
 * into marks. The delegate paints the buttons and writes a click through the model's setData; the
 * view reads keys and calls setMark itself, then moves on to the next student. moveCursor and
 * currentChanged together keep the current cell in the status column, which the key handling
 * relies on. Saving is left to whoever listens to submitRequested.
 */
#include "AttendanceRegisterView.h"

#include "AttendanceRecords.h"
#include "AttendanceRegisterModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// These sizes are shared by painting, hit testing and the fixed column width. With four marks the
// column needs 16 + 4 * (78 + 6) = 352 pixels.
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 28;
constexpr int kGap = 6;

// The marks' colours, as every status mark of the house: green, amber, red and slate grey.
QColor markColour(const QString &status)
{
    if (status == u"present")
        return QColor(0x16, 0xA3, 0x4A);
    if (status == u"late")
        return QColor(0xD9, 0x77, 0x06);
    if (status == u"absent")
        return QColor(0xDC, 0x26, 0x26);
    return QColor(0x64, 0x74, 0x8B);
}

} // namespace

// Both paint and editorEvent take their rectangles from here, so a click lands on the button that
// was drawn. In a cell at 0,0 that is 42 high, the top is (42 - 28) / 2 = 7 and the buttons start
// at x 8, 92, 176 and 260, in the order of kStatuses.
QList<QRect> AttendanceStatusDelegate::buttonRects(const QRect &cell)
{
    QList<QRect> rects;
    const int top = cell.top() + (cell.height() - kButtonHeight) / 2;
    int left = cell.left() + 8;
    for (int i = 0; i < attendance::kStatuses.size(); ++i) {
        rects.append(QRect(left, top, kButtonWidth, kButtonHeight));
        left += kButtonWidth + kGap;
    }
    return rects;
}

void AttendanceStatusDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The cell's background and selection as any cell, without its text: the buttons say the mark.
    QStyleOptionViewItem base = option;
    // initStyleOption fills in the text from the model, so the text can only be cleared after it.
    initStyleOption(&base, index);
    base.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);

    const QString chosen = index.data(AttendanceRegisterModel::StatusRole).toString();
    const QList<QRect> rects = buttonRects(option.rect);
    // The painter is shared with the other cells, so its font, pen and render hint are put back by
    // the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.92);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    for (int i = 0; i < rects.size(); ++i) {
        const QString status = attendance::kStatuses.at(i);
        const QColor colour = markColour(status);
        const bool on = status == chosen;
        QPainterPath path;
        // The half pixel inset puts the one pixel outline on whole pixels, which keeps it sharp
        // under antialiasing.
        path.addRoundedRect(QRectF(rects.at(i)).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter->fillPath(path, on ? colour : QColor(Qt::white));
        painter->setPen(QPen(on ? colour : QColor(0xD5, 0xD9, 0xE6), 1));
        painter->drawPath(path);
        painter->setPen(on ? QColor(Qt::white) : QColor(0x30, 0x39, 0x72));
        painter->drawText(rects.at(i), Qt::AlignCenter, attendance::statusLabel(status));
    }
    painter->restore();
}

QSize AttendanceStatusDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    const int width = 16 + int(attendance::kStatuses.size()) * (kButtonWidth + kGap);
    return QSize(std::max(base.width(), width), std::max(base.height(), kButtonHeight + 12));
}

bool AttendanceStatusDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Marks are set on release; the other events, the press among them, go to the base class.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QList<QRect> rects = buttonRects(option.rect);
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(mouse->position().toPoint())) {
            model->setData(index, attendance::kStatuses.at(i), AttendanceRegisterModel::StatusRole);
            return true;
        }
    }
    return false;
}

AttendanceRegisterView::AttendanceRegisterView(QWidget *parent) : QTableView(parent)
{
    setObjectName(u"attendanceRegisterTable"_s);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows are 28 + 14 = 42 high, just above the 28 + 12 = 40 that sizeHint asks for.
    // AttendanceScreen::fitRegister reads this default to work out the table's height.
    verticalHeader()->setDefaultSectionSize(kButtonHeight + 14);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegateForColumn(AttendanceRegisterModel::StatusColumn, new AttendanceStatusDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
}

void AttendanceRegisterView::setRegisterModel(AttendanceRegisterModel *model)
{
    m_model = model;
    setModel(model);
    horizontalHeader()->setSectionResizeMode(AttendanceRegisterModel::StudentColumn, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(AttendanceRegisterModel::RegNoColumn, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(AttendanceRegisterModel::StatusColumn, QHeaderView::Fixed);
    horizontalHeader()->resizeSection(AttendanceRegisterModel::StatusColumn,
                                      16 + int(attendance::kStatuses.size()) * (kButtonWidth + kGap));
    // Each reset puts the cursor on the first student's mark, so marking starts at the top. The
    // connection is made after setModel so that it runs after the view's own handling of the
    // reset, which clears the current cell.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, AttendanceRegisterModel::StatusColumn));
    });
}

void AttendanceRegisterView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl and Alt combinations stay with the table; Shift is let through, so a letter typed with
    // it still reaches statusForKey.
    if (!m_model || m_model->rowCount() == 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QTableView::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT submitRequested();
        event->accept();
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const QString typed = attendance::statusForKey(event->text());
    if (!typed.isEmpty()) {
        m_model->setMark(row, typed);
        // The last student has no next one: with 30 rows, row 29 gives min(30, 29) and the cursor
        // stays.
        const int next = std::min(row + 1, m_model->rowCount() - 1);
        setCurrentIndex(m_model->index(next, AttendanceRegisterModel::StatusColumn));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const QString now = m_model->rows().at(row).status;
        const int at = int(attendance::kStatuses.indexOf(now));
        const int count = int(attendance::kStatuses.size());
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        // An unmarked row gives at = -1: Right then picks the first mark and Left the last. A
        // marked row moves one place and stops at either end instead of wrapping, so Right on
        // index 3 of four marks stays at 3.
        const int to = at < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(at + step, 0, count - 1);
        m_model->setMark(row, attendance::kStatuses.at(to));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace korvex

namespace korvex {

// Whatever the movement, the answer is a cell of the status column. Tab and Shift+Tab arrive as
// MoveNext and MovePrevious and so go from student to student, stopping at the first and last row.
QModelIndex AttendanceRegisterView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!m_model || m_model->rowCount() == 0)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    const int last = m_model->rowCount() - 1;
    int to = row;
    switch (cursorAction) {
    case MoveNext:
    case MoveDown:
        to = std::min(row + 1, last);
        break;
    case MovePrevious:
    case MoveUp:
        to = std::max(row - 1, 0);
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = last;
        break;
    case MovePageUp:
    case MovePageDown:
    case MoveLeft:
    case MoveRight:
        // The base class knows how many rows make a page, so only its row is used; the clamp below
        // turns a row of -1 into 0.
        to = QTableView::moveCursor(cursorAction, modifiers).row();
        break;
    }
    return m_model->index(std::clamp(to, 0, last), AttendanceRegisterModel::StatusColumn);
}

void AttendanceRegisterView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A click on a name or a registration number makes that student's mark current.
    if (m_model && current.isValid() && current.column() != AttendanceRegisterModel::StatusColumn) {
        // This call comes back into currentChanged with the status column, and that inner call
        // reaches the base class. The outer one therefore returns without passing on a cell that
        // is no longer current.
        setCurrentIndex(m_model->index(current.row(), AttendanceRegisterModel::StatusColumn));
        return;
    }
    QTableView::currentChanged(current, previous);
}

} // namespace korvex
