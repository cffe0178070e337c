#include "ScoreTableView.h"

#include "ScoreSheetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace korvex {

ScoreTableView::ScoreTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("scoreTable"));
    setItemDelegate(new ScoreCellDelegate(this));
    // No delayed "selected, then clicked" edit: typed keys would go elsewhere while it waits. A click
    // on the current cell opens it at once instead (mousePressEvent).
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setMinimumSectionSize(64);
    horizontalHeader()->setStretchLastSection(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ScoreTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    fitColumns();
    connect(model, &QAbstractItemModel::modelReset, this, &ScoreTableView::fitColumns);
}

void ScoreTableView::fitColumns()
{
    // The name takes what the marks leave; the registration number is shown whole.
    QHeaderView *h = horizontalHeader();
    for (int c = 0; c < h->count(); ++c)
        h->setSectionResizeMode(c, c == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

bool ScoreTableView::isMarkCell(int row, int column) const
{
    const QAbstractItemModel *m = model();
    return m && row >= 0 && row < m->rowCount() && column >= 0 && column < m->columnCount() &&
           (m->index(row, column).flags() & Qt::ItemIsEditable);
}

QModelIndex ScoreTableView::stepInReadingOrder(int row, int column, int step) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return {};
    const int columns = m->columnCount();
    for (qint64 at = qint64(row) * columns + column + step; at >= 0 && at < qint64(m->rowCount()) * columns;
         at += step) {
        if (isMarkCell(int(at / columns), int(at % columns)))
            return m->index(int(at / columns), int(at % columns));
    }
    return {};
}

QModelIndex ScoreTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QAbstractItemModel *m = model();
    if (!m || m->rowCount() == 0)
        return QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : -1;
    QModelIndex to;
    switch (cursorAction) {
    case MoveNext:
    case MoveRight:
        to = stepInReadingOrder(row, column, 1);
        break;
    case MovePrevious:
    case MoveLeft:
        to = current.isValid() ? stepInReadingOrder(row, column, -1) : stepInReadingOrder(0, -1, 1);
        break;
    case MoveDown:
    case MoveUp: {
        const int step = cursorAction == MoveDown ? 1 : -1;
        if (isMarkCell(row, column)) {
            if (isMarkCell(row + step, column))
                to = m->index(row + step, column);
        } else {
            to = stepInReadingOrder(row, column, step);
        }
        break;
    }
    case MoveHome:
        to = stepInReadingOrder(0, -1, 1);
        break;
    case MoveEnd:
        to = stepInReadingOrder(m->rowCount() - 1, m->columnCount(), -1);
        break;
    case MovePageUp:
    case MovePageDown:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    // At either end of the sheet the cursor stays where it is.
    return to.isValid() ? to : (isMarkCell(row, column) ? current : stepInReadingOrder(row, column, 1));
}

void ScoreTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool alreadyCurrent = at.isValid() && at == currentIndex();
    QTableView::mousePressEvent(event);
    // A click on the cell that is already current edits it now, so the keys typed next land in it.
    if (alreadyCurrent && event->button() == Qt::LeftButton && (at.flags() & Qt::ItemIsEditable) &&
        state() != EditingState)
        edit(at);
}

QColor ScoreTableView::toneColour(const QString &tone) const
{
    if (tone == QLatin1String("green"))
        return m_green;
    if (tone == QLatin1String("blue"))
        return m_blue;
    if (tone == QLatin1String("amber"))
        return m_amber;
    if (tone == QLatin1String("orange"))
        return m_orange;
    return m_red;
}

QWidget *ScoreCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("scoreCellEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    // Each change is stored at once, so totals and statistics follow the typing.
    const QPersistentModelIndex at(index);
    connect(edit, &QLineEdit::textEdited, this, [at](const QString &text) {
        if (at.isValid())
            const_cast<QAbstractItemModel *>(at.model())->setData(at, text, Qt::EditRole);
    });
    return edit;
}

bool ScoreCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
        // Left and Right leave the cell once the text cursor stands at that end of the mark.
        auto *line = qobject_cast<QLineEdit *>(object);
        if (line && !line->hasSelectedText() && key->modifiers() == Qt::NoModifier &&
            ((key->key() == Qt::Key_Left && line->cursorPosition() == 0) ||
             (key->key() == Qt::Key_Right && line->cursorPosition() == line->text().size()))) {
            Q_EMIT commitData(line);
            Q_EMIT closeEditor(line, key->key() == Qt::Key_Left ? QAbstractItemDelegate::EditPreviousItem
                                                                : QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ScoreCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    if (edit->isModified())
        return; // typing in progress: the text stays as typed
    const double v = index.data(Qt::EditRole).toDouble();
    edit->setText(v == 0 ? QString() : QString::number(v, 'g', 10));
    edit->selectAll();
}

void ScoreCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    if (edit->isModified())
        model->setData(index, edit->text(), Qt::EditRole);
}

void ScoreCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const ScoreTableView *>(option.widget);
    const auto *model = qobject_cast<const ScoreSheetModel *>(index.model());
    if (!view || !model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const ScoreSheetModel::Column column = model->columnAt(index.column());
    if (index.data(ScoreSheetModel::OutOfRangeRole).toBool()) {
        painter->fillRect(option.rect, view->flagBackground());
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, view->flagText());
        opt.font.setBold(true);
    } else if (column == ScoreSheetModel::Grade || column == ScoreSheetModel::Total) {
        opt.palette.setColor(QPalette::Text, view->toneColour(index.data(ScoreSheetModel::ToneRole).toString()));
        opt.font.setBold(true);
    }
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
}

} // namespace korvex
