/*
 * Supplies the cells of the cycle and applicant tables from JSON records, and draws and operates
 * the buttons inside their rows. Beside the display text, the models answer two roles of their
 * own: the names of a row's actions and the kind of a badge. RowActionsDelegate turns these into
 * buttons and pills and reports a click as a row and an action name. RowActionsTable adds the
 * keyboard: it remembers which button of the current row has the focus, and the delegate asks it
 * for that while painting. Painting, column widths and clicks share one calculation of the button
 * rectangles, so they have to use the same font.
 */
#include "AdmissionModels.h"

#include "AdmissionRecords.h"

#include "data/Json.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

// The headings stand in the order of the columns that data() switches on; moving one means moving
// the other.
CycleTableModel::CycleTableModel(QObject *parent)
    : PagedTableModel({u"Cycle Title"_s, u"Academic Session"_s, u"Application Fee"_s, u"Active Period"_s,
                       u"Applications"_s, u"Portal Status"_s, u"Action"_s},
                      parent)
{
}

// A value that is not an object becomes an empty record, so the rows still match the array one to
// one.
void CycleTableModel::setCycles(const QJsonArray &cycles)
{
    QList<QJsonObject> list;
    for (const QJsonValue &v : cycles)
        list.append(v.toObject());
    setRecords(list);
}

// Answers the special roles first and display text last. A record that cannot be found gives an
// empty value for any role.
QVariant CycleTableModel::data(const QModelIndex &index, int role) const
{
    const QJsonObject *c = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!c)
        return {};
    const QString status = c->value(u"status"_s).toString();
    if (role == kRowActionsRole && index.column() == Action) {
        QStringList actions{u"View Applicants"_s};
        // A draft offers no change of state. An open cycle can be closed, and one with another
        // status reopened.
        if (status != u"draft")
            actions.append(status == u"open" ? u"Close"_s : u"Reopen"_s);
        return actions;
    }
    if (role == kBadgeRole && index.column() == Status)
        return status == u"open" ? u"good"_s : u"muted"_s;
    // The action column has no display text, so a screen reader gets the joined names instead,
    // such as "View Applicants, Close".
    if (role == Qt::AccessibleTextRole)
        return index.column() == Action ? data(index, kRowActionsRole).toStringList().join(u", "_s)
                                        : data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Title:
        return c->value(u"title"_s).toString();
    case Session:
        return admissions::sessionNameOf(*c);
    case Fee:
        return admissions::feeText(c->value(u"applicationFee"_s));
    case Period:
        return admissions::dateOnly(c->value(u"startDate"_s).toString()) + u" to "_s +
               admissions::dateOnly(c->value(u"endDate"_s).toString());
    case Applications:
        return admissions::applicationsText(*c);
    case Status:
        return status;
    default:
        return {};
    }
}

ApplicantTableModel::ApplicantTableModel(QObject *parent)
    : PagedTableModel({u"Tracking ID"_s, u"Candidate Full Name"_s, u"Applied Class"_s, u"Parent / Guardian"_s,
                       u"Payment"_s, u"Status"_s, u"Actions"_s},
                      parent)
{
}

void ApplicantTableModel::setApplications(const QJsonArray &applications)
{
    QList<QJsonObject> list;
    for (const QJsonValue &v : applications)
        list.append(v.toObject());
    setRecords(list);
}

// Works like the cycle model, with badges in two columns, Payment and Status. The badge roles test
// the raw status, while the display text goes through statusLabel, so a change of wording does not
// affect the colours.
QVariant ApplicantTableModel::data(const QModelIndex &index, int role) const
{
    const QJsonObject *a = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!a)
        return {};
    const QString status = a->value(u"applicationStatus"_s).toString();
    const QJsonObject child = a->value(u"child"_s).toObject();
    if (role == kRowActionsRole && index.column() == Action) {
        QStringList actions{u"View Dossier"_s};
        // The letter is offered by acceptanceHeld and not by the status alone, the same test the
        // dossier uses for its letter button.
        if (admissions::acceptanceHeld(*a))
            actions.append(u"Letter"_s);
        return actions;
    }
    if (role == kBadgeRole && index.column() == Status) {
        if (status == u"submitted")
            return u"waiting"_s;
        if (status == u"under_review")
            return u"info"_s;
        if (status == u"approved")
            return u"good"_s;
        if (status == u"rejected")
            return u"bad"_s;
        // A status not listed above still gets a badge, in the neutral colour.
        return u"muted"_s;
    }
    // Any payment status other than "paid" shows as waiting, a missing one included.
    if (role == kBadgeRole && index.column() == Payment)
        return a->value(u"paymentStatus"_s).toString() == u"paid" ? u"good"_s : u"waiting"_s;
    if (role == Qt::ToolTipRole && index.column() == Action && status == u"approved")
        return u"Print Acceptance Letter"_s;
    if (role == Qt::AccessibleTextRole)
        return index.column() == Action ? data(index, kRowActionsRole).toStringList().join(u", "_s)
                                        : data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Tracking:
        return a->value(u"trackingId"_s).toString();
    case Candidate:
        // The line break puts the gender on a second line in the same cell.
        return a->value(u"childFullName"_s).toString() + u'\n' + child.value(u"gender"_s).toString();
    case AppliedClass: {
        const QString cls = child.value(u"classToBeEnrolled"_s).toString();
        return cls.isEmpty() ? u"—"_s : cls;
    }
    case Parent:
        return a->value(u"parentFullName"_s).toString() + u'\n' + a->value(u"parentFullPhoneNumber"_s).toString();
    case Payment:
        return a->value(u"paymentStatus"_s).toString();
    case Status:
        return admissions::statusLabel(status);
    default:
        return {};
    }
}

namespace {
// Maps the badge kinds returned by the models to a text colour. "muted" and unknown kinds get the
// grey at the end.
QColor badgeColour(const QString &kind)
{
    if (kind == u"good")
        return QColor(0x16, 0xA3, 0x4A);
    if (kind == u"waiting")
        return QColor(0xD9, 0x77, 0x06);
    if (kind == u"info")
        return QColor(0x25, 0x63, 0xEB);
    if (kind == u"bad")
        return QColor(0xDC, 0x26, 0x26);
    return QColor(0x64, 0x74, 0x8B);
}
} // namespace

// Places the buttons from left to right, centred vertically, with 10 pixels of padding at each
// side of the text and gaps of 6. For a cell at 0,0 that is 40 high, a font height of 16 and texts
// 60 and 40 wide, the buttons are 26 high at y 7: the first at x 6, 80 wide, the second at x 92,
// 60 wide. They are not clipped to the cell, so the column must be wide enough.
QList<QRect> RowActionsDelegate::actionRects(const QRect &cell, const QStringList &actions, const QFontMetrics &metrics)
{
    QList<QRect> rects;
    int left = cell.left() + 6;
    const int h = metrics.height() + 10;
    const int top = cell.top() + (cell.height() - h) / 2;
    for (const QString &a : actions) {
        const int w = metrics.horizontalAdvance(a) + 20;
        rects.append(QRect(left, top, w, h));
        left += w + 6;
    }
    return rects;
}

// Cells with neither actions nor a badge are left to the standard delegate. For the rest, the
// style draws the cell without its text, and the pill or buttons go on top.
void RowActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStringList actions = index.data(kRowActionsRole).toStringList();
    const QString badge = index.data(kBadgeRole).toString();
    if (actions.isEmpty() && badge.isEmpty())
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is kept before it is cleared: the style must not draw it, but the pill needs it.
    const QString text = base.text;
    base.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    if (!badge.isEmpty()) {
        const QColor colour = badgeColour(badge);
        // The pill uses the button geometry with a single entry. A corner radius of half its
        // height makes the ends round.
        const QRect r = actionRects(option.rect, {text}, metrics).first();
        QPainterPath path;
        path.addRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
        QColor fill = colour;
        // 36 of 255 makes the fill a faint tint, so the word in the full colour stays readable.
        fill.setAlpha(36);
        painter->fillPath(path, fill);
        painter->setPen(colour);
        painter->drawText(r, Qt::AlignCenter, text);
    }
    const QList<QRect> rects = actionRects(option.rect, actions, metrics);
    for (int i = 0; i < rects.size(); ++i) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rects.at(i)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->fillPath(path, QColor(0xEE, 0xF0, 0xFF));
        painter->setPen(QColor(0x00, 0x12, 0xBF));
        painter->drawText(rects.at(i), Qt::AlignCenter, actions.at(i));
        // In another kind of view the cast gives null and no ring is drawn. The ring lies within 3
        // pixels of the button, so it fits in the gap of 6 without touching the next one.
        const auto *table = qobject_cast<const RowActionsTable *>(option.widget);
        if (table && table->hasKeyboardOn(index, i)) {
            QPen ring(QColor(0x00, 0x12, 0xBF));
            ring.setWidth(2);
            painter->setPen(ring);
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(rects.at(i)).adjusted(-2, -2, 2, 2), 8, 8);
        }
    }
    painter->restore();
}

// Widens the standard size where the buttons or pill need more room. The height is left as the
// standard delegate gives it.
QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QStringList actions = index.data(kRowActionsRole).toStringList();
    if (!actions.isEmpty()) {
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        const QList<QRect> rects = actionRects(QRect(0, 0, 1, 40), actions, QFontMetrics(font));
        size.setWidth(std::max(size.width(), rects.last().right() + 10));
    }
    // A badge is drawn as a pill wider than its word: the column must hold the whole pill.
    if (!index.data(kBadgeRole).toString().isEmpty()) {
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect pill = actionRects(QRect(0, 0, 1, 40), {text}, QFontMetrics(font)).first();
        size.setWidth(std::max(size.width(), pill.right() + 10));
    }
    return size;
}

// Acts when the mouse button is released, not when it is pressed. The rectangles are worked out
// again from the same cell and semi-bold font as in paint(), so the area that reacts is the one
// drawn. False means that no button was hit.
bool RowActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const QStringList actions = index.data(kRowActionsRole).toStringList();
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    const QList<QRect> rects = actionRects(option.rect, actions, QFontMetrics(font));
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(at)) {
            // The action is sent by its text, so receivers compare it with the names the model
            // gives, and renaming one there affects them too.
            Q_EMIT actionPressed(index.row(), actions.at(i));
            return true;
        }
    }
    return false;
}

// The view does not take ownership of the model or the delegate; both have to outlive it.
RowActionsTable::RowActionsTable(QAbstractItemModel *model, RowActionsDelegate *delegate, int actionColumn,
                                 QWidget *parent)
    : QTableView(parent), m_delegate(delegate), m_actionColumn(actionColumn)
{
    setModel(model);
    setItemDelegate(delegate);
    // After a reset the rows may be different ones, so the old button position means nothing. The
    // member is set directly, which avoids the scrolling and announcement of setFocusedAction().
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_focusAction = kNoAction; });
}

// A row of -1, as an invalid index gives, yields an empty list, so callers need not check for a
// current row.
QStringList RowActionsTable::actionsOf(int row) const
{
    if (!model() || row < 0)
        return {};
    return model()->index(row, m_actionColumn).data(kRowActionsRole).toStringList();
}

// Tells the delegate whether to draw the ring: the table must have the focus, and both the button
// and the row must be the current ones.
bool RowActionsTable::hasKeyboardOn(const QModelIndex &index, int action) const
{
    return hasFocus() && action == m_focusAction && index.column() == m_actionColumn &&
           index.row() == currentIndex().row();
}

// Moves the keyboard between the row's buttons, or back to the row itself with kNoAction. Nothing
// is repainted or announced when the position stays the same, as when an arrow key is pressed at
// either end.
void RowActionsTable::setFocusedAction(int action)
{
    if (action == m_focusAction)
        return;
    m_focusAction = action;
    const int row = currentIndex().row();
    viewport()->update();
    // A narrow window scrolls the table sideways to the action, or back to the row's start.
    if (row >= 0)
        scrollTo(model()->index(row, action == kNoAction ? 0 : m_actionColumn));
    announceFocus();
}

// Tells assistive technology where the keyboard is: the row's first cell, or its actions cell, whose
// name reads the row's actions.
void RowActionsTable::announceFocus()
{
    // Assistive technology is told only while it is running and this table has the focus;
    // otherwise a change made by the program would pull the reader here.
    if (!QAccessible::isActive() || !model() || !currentIndex().isValid() || !hasFocus())
        return;
    const int column = m_focusAction == kNoAction ? 0 : m_actionColumn;
    // The table's accessible children count its header row and header column first.
    QAccessibleEvent event(this, QAccessible::Focus);
    // A row takes one place more than it has columns, for its header cell. With 7 columns, row 0
    // and column 6 give 1 * 8 + 6 + 1 = 15: 8 for the header row, 1 for the row's header cell and
    // 6 for the cells before it.
    event.setChild((currentIndex().row() + 1) * (model()->columnCount() + 1) + column + 1);
    QAccessible::updateAccessibility(&event);
}

// Left and Right move between the buttons of the current row, and Enter or Space presses one.
// Combinations with Ctrl or Alt, and keys pressed without a current row, keep the view's usual
// behaviour.
void RowActionsTable::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QStringList actions = actionsOf(current.row());
    switch (event->key()) {
    case Qt::Key_Right:
        // Stops at the last button instead of wrapping round. With no actions the limit is -1, so
        // no button gets the focus.
        setFocusedAction(std::min<int>(m_focusAction + 1, int(actions.size()) - 1));
        event->accept();
        return;
    case Qt::Key_Left:
        setFocusedAction(std::max(m_focusAction - 1, int(kNoAction)));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // When the keyboard is on the row and not on a button, the first action is pressed. The
        // key is accepted even if the row has none, so it does not travel on to the parent widget.
        if (!actions.isEmpty())
            m_delegate->press(current.row(), actions.value(std::max(m_focusAction, 0)));
        event->accept();
        return;
    default:
        break;
    }
    // Up, Down, Page Up and Page Down move between rows.
    QTableView::keyPressEvent(event);
}

// Keeps the button position when the row changes, so Up and Down can follow one column of buttons.
// Going from the second button to a row with only one action, position 1 is not below size 1 and
// becomes 0; a row without actions gives -1.
void RowActionsTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Another row may offer fewer actions: the keyboard stays on the last one it has.
    if (m_focusAction >= actionsOf(current.row()).size())
        m_focusAction = int(actionsOf(current.row()).size()) - 1;
    viewport()->update();
    announceFocus();
}

void RowActionsTable::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Arriving by keyboard with no current cell selects the first one, so the arrow keys have a
    // place to start. A mouse click is left out because it picks its own cell.
    if (model() && !currentIndex().isValid() && model()->rowCount() > 0 && event->reason() != Qt::MouseFocusReason)
        setCurrentIndex(model()->index(0, 0));
    viewport()->update();
    announceFocus();
}

void RowActionsTable::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // The ring depends on hasFocus(), so the buttons must be painted again for it to disappear.
    viewport()->update();
}

} // namespace korvex
