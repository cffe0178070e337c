/*
 * Presents grouped results as a flat table and draws the two buttons of its action column.
 * setGroups() strings the groups' results together in order, and data() answers from that flat
 * list. The delegate computes the button rectangles in one place for painting, clicks and
 * tooltips, so what is drawn and what reacts stay the same. A click leaves as a signal with the
 * row number, and acting on it is up to the listener.
 */
#include "ResultsOverviewModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace korvex {

void ResultsOverviewModel::setGroups(const QList<ClassResultGroup> &groups)
{
    // Both lists change between the begin and end calls, so views drop their old indexes. Groups
    // of 3 and 2 results become rows 0 to 2 and 3 to 4.
    beginResetModel();
    m_groups = groups;
    m_rows.clear();
    for (const ClassResultGroup &g : m_groups)
        m_rows += g.results;
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table; returning the full count
// there would make it look like a tree.
int ResultsOverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StudentResult &r = m_rows.at(index.row());
    // Answered for each column, so a caller can ask any cell of the row for the registration
    // number.
    if (role == kRegistrationRole)
        return r.registrationNumber;
    if (role == Qt::ToolTipRole && index.column() == Student)
        return r.registrationNumber;
    if (role == Qt::TextAlignmentRole && (index.column() == Average || index.column() == Position))
        return int(Qt::AlignCenter);
    // The action is a drawn button: a screen reader reads its word.
    if (role == Qt::AccessibleTextRole)
        return index.column() == Action ? u"View"_s : data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Section:
        return r.section;
    case Reference:
        return r.reference;
    case Student:
        // The number goes on a second line; without one the line break is left out too.
        return r.registrationNumber.isEmpty() ? r.studentName : r.studentName + u'\n' + r.registrationNumber;
    case Class:
        return r.classLabel;
    case Period:
        return r.sessionName + u" / "_s + r.termName;
    case Average:
        return results::percent(r.average);
    case Position: {
        const auto p = r.overviewPosition();
        return p ? QString::number(*p) : u"—"_s;
    }
    // The action column has no display text, so the delegate's base painting leaves nothing under
    // the buttons.
    default:
        return {};
    }
}

QVariant ResultsOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Picked by column number, so the order here must follow that of the columns. value() gives an
    // empty text for a number out of range.
    static const QStringList heads = {u"Section"_s, u"Result Ref"_s, u"Student"_s,  u"Class"_s,
                                      u"Session / Term"_s, u"Average"_s, u"Position"_s, u"Action"_s};
    return heads.value(section);
}

namespace {
// The button is 24 high and centred: in a cell 34 high it starts 5 below the top. It covers 6 to
// 58 from the left edge, and the other button starts at 64.
QRect viewRect(const QRect &cell)
{
    return QRect(cell.left() + 6, cell.top() + (cell.height() - 24) / 2, 52, 24);
}
QRect classRect(const QRect &cell)
{
    return QRect(cell.left() + 64, cell.top() + (cell.height() - 24) / 2, 56, 24);
}
} // namespace

// The gap between the buttons and the margins around them give None.
ResultsOverviewActionDelegate::Hit ResultsOverviewActionDelegate::hitAt(const QRect &cell, const QPoint &pos)
{
    if (viewRect(cell).contains(pos))
        return Hit::View;
    if (classRect(cell).contains(pos))
        return Hit::Class;
    return Hit::None;
}

void ResultsOverviewActionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // The base paints background and selection first, so the buttons lie on top of them.
    QStyledItemDelegate::paint(painter, option, index);
    // The view uses one painter for many cells, so pen, brush and render hint must be put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto button = [&](const QRect &r, const QString &text, const QColor &fill, const QColor &ink) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(r, 5, 5);
        painter->setPen(ink);
        painter->drawText(r, Qt::AlignCenter, text);
    };
    button(viewRect(option.rect), u"View"_s, QColor(0x0f, 0x3d, 0x6e), Qt::white);
    button(classRect(option.rect), u"Class"_s, QColor(0xe8, 0xee, 0xf6), QColor(0x0f, 0x3d, 0x6e));
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The ring appears only in the current row and only while the view has the focus, so it marks
    // the one button the keyboard would act on.
    if (m_keyboardAction != Hit::None && view && view->hasFocus() && view->currentIndex().row() == index.row()) {
        QPen ring(QColor(0x4D, 0x44, 0xB5));
        ring.setWidth(2);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        const QRect r = m_keyboardAction == Hit::View ? viewRect(option.rect) : classRect(option.rect);
        // Two pixels larger on each side than the button, 56 by 28 around View; the gap of 6
        // between the buttons leaves room for it.
        painter->drawRoundedRect(QRectF(r).adjusted(-2, -2, 2, 2), 6, 6);
    }
    painter->restore();
}

QSize ResultsOverviewActionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The buttons end 120 pixels from the left edge, so 128 holds both with a margin, and 34
    // leaves 5 above and below.
    return QSize(qMax(s.width(), 128), qMax(s.height(), 34));
}

bool ResultsOverviewActionDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Acts on release of the left button. Returning true marks the event as handled; other events
    // and misses go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            switch (hitAt(option.rect, me->position().toPoint())) {
            case Hit::View:
                Q_EMIT viewClicked(index.row());
                return true;
            case Hit::Class:
                Q_EMIT classClicked(index.row());
                return true;
            case Hit::None:
                break;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ResultsOverviewActionDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only the Class button has its own hint; elsewhere the base class handles the event with the
    // model's tooltip text.
    if (event->type() == QEvent::ToolTip && hitAt(option.rect, event->pos()) == Hit::Class) {
        QToolTip::showText(event->globalPos(), u"All report cards for this class"_s, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace korvex
