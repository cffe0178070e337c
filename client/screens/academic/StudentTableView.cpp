#include "StudentTableView.h"

#include "StudentCellDelegate.h"
#include "StudentTableModel.h"

#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

StudentTableView::StudentTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(u"studentsTable"_s);
    setItemDelegate(new StudentCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_model && index.column() != StudentTableModel::ActionsColumn)
            Q_EMIT profileRequested(m_model->studentAt(index.row()));
    });
}

void StudentTableView::setStudentModel(StudentTableModel *model)
{
    m_model = model;
    setModel(model);
    QHeaderView *h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Stretch);
    h->setSectionResizeMode(StudentTableModel::StudentColumn, QHeaderView::Stretch);
    h->setSectionResizeMode(StudentTableModel::RegNumberColumn, QHeaderView::ResizeToContents);
    // A fixed class column: sized to its longest arm it would squeeze the names to nothing.
    h->setSectionResizeMode(StudentTableModel::ClassColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::ClassColumn, 136);
    h->setSectionResizeMode(StudentTableModel::GenderColumn, QHeaderView::Fixed);
    h->setSectionResizeMode(StudentTableModel::GuardianColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::GenderColumn, 76);
    h->resizeSection(StudentTableModel::GuardianColumn, 170);
    h->setSectionResizeMode(StudentTableModel::StatusColumn, QHeaderView::Fixed);
    h->setSectionResizeMode(StudentTableModel::ActionsColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::StatusColumn, 96);
    h->resizeSection(StudentTableModel::ActionsColumn, 136);
    h->setStretchLastSection(false);
    connect(model, &QAbstractItemModel::modelReset, this, &StudentTableView::rebuildRowWidgets);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { addRowWidgets(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { refreshRows(from.row(), to.row()); });
    rebuildRowWidgets();
}

QWidget *StudentTableView::actionsOf(int row) const
{
    return m_model ? indexWidget(m_model->index(row, StudentTableModel::ActionsColumn)) : nullptr;
}

void StudentTableView::rebuildRowWidgets()
{
    if (m_model)
        addRowWidgets(0, m_model->rowCount() - 1);
}

void StudentTableView::addRowWidgets(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        setIndexWidget(m_model->index(row, StudentTableModel::StatusColumn), statusBadge(row));
        setIndexWidget(m_model->index(row, StudentTableModel::ActionsColumn), actionButtons(row));
        refreshRow(row);
    }
    updateGeometry();
}

void StudentTableView::refreshRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        refreshRow(row);
}

// Fills a row's badge and buttons from the student now on that row; the widgets stay, only their
// texts and looks change.
void StudentTableView::refreshRow(int row)
{
    QWidget *cell = indexWidget(m_model->index(row, StudentTableModel::StatusColumn));
    QWidget *actions = indexWidget(m_model->index(row, StudentTableModel::ActionsColumn));
    auto *badge = cell ? cell->findChild<QLabel *>(u"studentStatusBadge"_s) : nullptr;
    if (!badge || !actions)
        return;
    const QString status = m_model->studentAt(row).value(u"status"_s).toString();
    // Green for active, indigo for graduated, red for anything else. The look comes first so the
    // size is measured in the badge's own type.
    const QString look = status == u"active"_s ? u"active"_s : status == u"graduated"_s ? u"graduated"_s : u"other"_s;
    if (badge->property("studentStatus").toString() != look) {
        badge->setProperty("studentStatus", look);
        badge->style()->unpolish(badge);
        badge->style()->polish(badge);
    }
    if (badge->text() != status) {
        badge->setText(status);
        badge->updateGeometry();
    }
    // The column grows to the widest badge it has shown, so no word is cut ("inactiv", "graduc") once
    // the style sheet's padding and type are applied; it never shrinks, so the columns stay put
    // while the rows under them change.
    badge->ensurePolished();
    const QMargins margins = cell->layout() ? cell->layout()->contentsMargins() : QMargins();
    const QMargins padding = badge->contentsMargins();
    const QFontMetrics metrics(badge->font());
    int widest = metrics.horizontalAdvance(status);
    for (const QString &word : {u"graduated"_s, u"inactive"_s})
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // The cell widget sits inside the item's own padding (10 px each side in the style sheet).
    constexpr int kItemPadding = 24;
    const int needed = widest + padding.left() + padding.right() + margins.left() + margins.right() +
                       2 * badge->frameWidth() + kItemPadding;
    QHeaderView *h = horizontalHeader();
    if (needed > h->sectionSize(StudentTableModel::StatusColumn))
        h->resizeSection(StudentTableModel::StatusColumn, needed);
    auto *toggle = actions->findChild<QToolButton *>(u"toggleStatus"_s);
    const bool active = status == u"active"_s;
    const QString text = active ? u"Deactivate Student"_s : u"Activate Student"_s;
    if (toggle->toolTip() != text) {
        toggle->setToolTip(text);
        toggle->setAccessibleName(text);
        toggle->setIcon(cachedIcon(active ? u"user-x"_s : u"user-check"_s));
        toggle->setProperty("rowAction", active ? u"danger"_s : u"good"_s);
        toggle->style()->unpolish(toggle);
        toggle->style()->polish(toggle);
    }
}

QWidget *StudentTableView::statusBadge(int)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 8, 0);
    auto *badge = new QLabel(cell);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(u"studentStatusBadge"_s);
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addStretch();
    return cell;
}

QIcon StudentTableView::cachedIcon(const QString &name)
{
    // Rendering an icon from its drawing costs more than the rest of a row; a page of rows shares five.
    auto it = m_icons.constFind(name);
    if (it == m_icons.constEnd())
        it = m_icons.insert(name, icon(name));
    return *it;
}

QWidget *StudentTableView::actionButtons(int row)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    struct Action {
        QString name;
        QString iconName;
        QString text;
        void (StudentTableView::*signal)(const QJsonObject &);
    };
    const Action actions[] = {
        {u"viewProfile"_s, u"eye"_s, u"View Full Profile"_s, &StudentTableView::profileRequested},
        {u"editStudent"_s, u"pencil"_s, u"Edit Student"_s, &StudentTableView::editRequested},
        {u"resetPassword"_s, u"key-round"_s, u"Reset Portal Password"_s, &StudentTableView::resetPasswordRequested},
        {u"toggleStatus"_s, u"user-x"_s, QString(), &StudentTableView::statusToggleRequested},
    };
    for (const Action &a : actions) {
        auto *button = new QToolButton(cell);
        button->setObjectName(a.name);
        button->setProperty("rowAction", u"plain"_s);
        button->setIcon(cachedIcon(a.iconName));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(a.text);
        button->setAccessibleName(a.text);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const auto signal = a.signal;
        // The row widgets stay on their row while the students under them change: look the student up
        // when the button is pressed.
        connect(button, &QToolButton::clicked, this, [this, row, signal] {
            const QJsonObject student = m_model->studentAt(row);
            if (!student.isEmpty())
                Q_EMIT(this->*signal)(student);
        });
        layout->addWidget(button);
    }
    layout->addStretch();
    return cell;
}

} // namespace korvex
