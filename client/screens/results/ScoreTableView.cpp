#include "ScoreTableView.h"

#include "ScoreSheetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace korvex {

ScoreTableView::ScoreTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("scoreTable"));
    setItemDelegate(new ScoreCellDelegate(this));
    // No editor opens by itself when a cell becomes current, and no delayed "selected, then clicked"
    // edit: the cell stays a cell until a key is typed on it (which replaces its mark), F2 is pressed
    // or it is double-clicked (which both keep the mark's text to correct it).
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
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

bool ScoreTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The editor is made (and the typed key handed to it) inside the base call.
    m_openingByTyping = trigger == AnyKeyPressed;
    const bool opened = QTableView::edit(index, trigger, event);
    m_openingByTyping = false;
    return opened;
}

void ScoreTableView::moveFromCurrent(CursorAction action)
{
    const QModelIndex to = moveCursor(action, Qt::NoModifier);
    if (to.isValid() && to != currentIndex())
        setCurrentIndex(to);
}

void ScoreTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool onMark = current.isValid() && (current.flags() & Qt::ItemIsEditable);
    if (state() != EditingState && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter moves on as Tab does, also when no mark was typed on the cell.
            moveFromCurrent(MoveNext);
            event->accept();
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // The mark is cleared: blank, not 0.
            if (onMark)
                model()->setData(current, QVariant(), Qt::EditRole);
            event->accept();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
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

namespace {
// The mark a cell held when its editor opened, for Escape to put back.
constexpr const char *kMarkBefore = "markBefore";
// Set when the editor was opened by typing on the cell.
constexpr const char *kOpenedByTyping = "openedByTyping";
} // namespace

QWidget *ScoreCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("scoreCellEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    // Letters are no mark; a minus and too many digits are taken so that the cell can show them
    // refused rather than cut them to fit.
    static const QRegularExpression markText(QStringLiteral("-?\\d*\\.?\\d*"));
    edit->setValidator(new QRegularExpressionValidator(markText, edit));
    const auto *view = qobject_cast<const ScoreTableView *>(this->parent());
    edit->setProperty(kOpenedByTyping, view && view->openingByTyping());
    edit->setProperty(kMarkBefore, index.data(Qt::EditRole));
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
    auto *line = qobject_cast<QLineEdit *>(object);
    auto *view = qobject_cast<ScoreTableView *>(parent());
    if (event->type() != QEvent::KeyPress || !line || !view)
        return QStyledItemDelegate::eventFilter(object, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool typed = line->property(kOpenedByTyping).toBool();
    std::optional<ScoreTableView::CursorAction> move;
    if (mods == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            move = ScoreTableView::MoveNext;
            break;
        case Qt::Key_Up:
            move = ScoreTableView::MoveUp;
            break;
        case Qt::Key_Down:
            move = ScoreTableView::MoveDown;
            break;
        case Qt::Key_Left:
            if (typed)
                move = ScoreTableView::MoveLeft;
            break;
        case Qt::Key_Right:
            if (typed)
                move = ScoreTableView::MoveRight;
            break;
        case Qt::Key_Escape: {
            // The mark goes back to what it was before this edit, and the cell is left.
            const QModelIndex at = view->currentIndex();
            if (at.isValid())
                view->model()->setData(at, line->property(kMarkBefore), Qt::EditRole);
            Q_EMIT closeEditor(line, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        default:
            break;
        }
    }
    if (key->key() == Qt::Key_Backtab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
        move = ScoreTableView::MovePrevious;
    if (!move)
        return QStyledItemDelegate::eventFilter(object, event);
    // Stored, closed, and the next mark cell made current, without opening it: the next digits
    // typed replace that cell's mark instead of adding to it.
    Q_EMIT commitData(line);
    Q_EMIT closeEditor(line, QAbstractItemDelegate::NoHint);
    view->moveFromCurrent(*move);
    return true;
}

void ScoreCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    if (edit->isModified())
        return; // typing in progress: the text stays as typed
    if (edit->property(kOpenedByTyping).toBool()) {
        // The typed key replaces the mark.
        edit->clear();
        return;
    }
    // F2 or a double click: the mark's text to correct, the text cursor at its end.
    const QVariant v = index.data(Qt::EditRole);
    edit->setText(v.isValid() ? QString::number(v.toDouble(), 'g', 10) : QString());
    edit->deselect();
    edit->end(false);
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
