#include "ScoreTableView.h"

#include "ScoreSheetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace korvex {

ScoreTableView::ScoreTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("scoreTable"));
    setItemDelegate(new ScoreCellDelegate(this));
    setEditTriggers(QAbstractItemView::AllEditTriggers);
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
