#include "StudentTableView.h"

#include "StudentCellDelegate.h"
#include "StudentTableModel.h"

#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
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
    h->setSectionResizeMode(StudentTableModel::ClassColumn, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(StudentTableModel::GenderColumn, QHeaderView::ResizeToContents);
    h->setSectionResizeMode(StudentTableModel::StatusColumn, QHeaderView::Fixed);
    h->setSectionResizeMode(StudentTableModel::ActionsColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::StatusColumn, 110);
    h->resizeSection(StudentTableModel::ActionsColumn, 160);
    h->setStretchLastSection(false);
    connect(model, &QAbstractItemModel::modelReset, this, &StudentTableView::rebuildRowWidgets);
    rebuildRowWidgets();
}

QWidget *StudentTableView::actionsOf(int row) const
{
    return m_model ? indexWidget(m_model->index(row, StudentTableModel::ActionsColumn)) : nullptr;
}

void StudentTableView::rebuildRowWidgets()
{
    if (!m_model)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QJsonObject student = m_model->studentAt(row);
        setIndexWidget(m_model->index(row, StudentTableModel::StatusColumn),
                       statusBadge(student.value(u"status"_s).toString()));
        setIndexWidget(m_model->index(row, StudentTableModel::ActionsColumn), actionButtons(student));
    }
    updateGeometry();
}

QWidget *StudentTableView::statusBadge(const QString &status)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 8, 0);
    auto *badge = new QLabel(status, cell);
    badge->setObjectName(u"studentStatusBadge"_s);
    // Green for active, indigo for graduated, red for anything else.
    badge->setProperty("studentStatus", status == u"active"_s      ? u"active"_s
                                        : status == u"graduated"_s ? u"graduated"_s
                                                                   : u"other"_s);
    layout->addWidget(badge);
    layout->addStretch();
    return cell;
}

QWidget *StudentTableView::actionButtons(const QJsonObject &student)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    const bool active = student.value(u"status"_s).toString() == u"active"_s;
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
        {u"toggleStatus"_s, active ? u"user-x"_s : u"user-check"_s,
         active ? u"Deactivate Student"_s : u"Activate Student"_s, &StudentTableView::statusToggleRequested},
    };
    for (const Action &a : actions) {
        auto *button = new QToolButton(cell);
        button->setObjectName(a.name);
        button->setProperty("rowAction", a.name == u"toggleStatus"_s ? (active ? u"danger"_s : u"good"_s) : u"plain"_s);
        button->setIcon(icon(a.iconName));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(a.text);
        button->setAccessibleName(a.text);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const auto signal = a.signal;
        connect(button, &QToolButton::clicked, this, [this, student, signal] { Q_EMIT(this->*signal)(student); });
        layout->addWidget(button);
    }
    layout->addStretch();
    return cell;
}

} // namespace korvex
