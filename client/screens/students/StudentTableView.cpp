#include "StudentTableView.h"

#include "StudentCellDelegate.h"
#include "StudentTableModel.h"

#include "kit/Icons.h"

#include <QAccessible>
#include <QHeaderView>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
// The narrowest the status column starts at: every status the service knows fits whole.
constexpr int kStatusColumnMinimum = 96;
} // namespace

StudentTableView::StudentTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(u"studentsTable"_s);
    setItemDelegate(new StudentCellDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the table; the arrows move inside it.
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The page scrolls up and down, not the table; in a window too narrow for every column the table
    // scrolls sideways, so the actions stay within reach.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The screen sets the table's height from its rows and the page gives it its width, so the rows
    // that come and go with a keystroke do not ask the whole page to lay itself out again.
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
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
    // Given the room the others leave, never less than a name needs (resizeEvent).
    h->setSectionResizeMode(StudentTableModel::StudentColumn, QHeaderView::Interactive);
    connect(h, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != StudentTableModel::StudentColumn)
            fitStudentColumn();
    });
    h->setSectionResizeMode(StudentTableModel::RegNumberColumn, QHeaderView::ResizeToContents);
    // A fixed class column: sized to its longest arm it would squeeze the names to nothing.
    h->setSectionResizeMode(StudentTableModel::ClassColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::ClassColumn, 136);
    h->setSectionResizeMode(StudentTableModel::GenderColumn, QHeaderView::Fixed);
    h->setSectionResizeMode(StudentTableModel::GuardianColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::GenderColumn, kGenderWidth);
    h->resizeSection(StudentTableModel::GuardianColumn, kGuardianWidth);
    h->setSectionResizeMode(StudentTableModel::StatusColumn, QHeaderView::Fixed);
    h->setSectionResizeMode(StudentTableModel::ActionsColumn, QHeaderView::Fixed);
    h->resizeSection(StudentTableModel::StatusColumn, kStatusColumnMinimum);
    h->resizeSection(StudentTableModel::ActionsColumn, 136);
    h->setStretchLastSection(false);
    const auto fitAll = [this] { fitStatusColumn(0, m_model->rowCount() - 1); };
    connect(model, &QAbstractItemModel::modelReset, this, fitAll);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitStatusColumn(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { fitStatusColumn(from.row(), to.row()); });
    // The rows under the pointer and the keyboard may be gone.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_hoverRow >= m_model->rowCount())
            setHover(-1, kNoAction);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        setHover(-1, kNoAction);
        m_focusAction = kNoAction;
    });
    fitAll();
}

// The column grows to the widest badge it has to show, so no word is cut ("inactiv", "graduc"); it
// never shrinks, so the columns stay put while the rows under them change. The widths are measured
// from the badge's type, with the texts every page can bring counted from the start.
void StudentTableView::fitStatusColumn(int first, int last)
{
    if (!m_model)
        return;
    ensurePolished();
    // Measured once per status and type: a keystroke brings up the same few words on every row.
    const auto widthOf = [this](const QString &status) {
        auto it = m_statusWidths.constFind(status);
        if (it == m_statusWidths.constEnd())
            it = m_statusWidths.insert(status, StudentCellDelegate::statusColumnWidth(status, font()));
        return *it;
    };
    int needed = kStatusColumnMinimum;
    for (const QString &word : {u"active"_s, u"inactive"_s, u"graduated"_s})
        needed = std::max(needed, widthOf(word));
    for (int row = std::max(0, first); row <= last && row < m_model->rowCount(); ++row)
        needed = std::max(needed, widthOf(m_model->index(row, 0).data(StudentTableModel::StatusRole).toString()));
    QHeaderView *h = horizontalHeader();
    if (needed > h->sectionSize(StudentTableModel::StatusColumn))
        h->resizeSection(StudentTableModel::StatusColumn, needed);
}

std::pair<QColor, QColor> StudentTableView::badgeColors(const QString &status) const
{
    if (status == u"active"_s)
        return {m_activeBadge, m_activeBadgeText};
    if (status == u"graduated"_s)
        return {m_graduatedBadge, m_graduatedBadgeText};
    return {m_otherBadge, m_otherBadgeText};
}

QColor StudentTableView::actionHoverColor(int row, int action) const
{
    if (action != ToggleStatus || !m_model)
        return m_actionHover;
    const QString status = m_model->index(row, 0).data(StudentTableModel::StatusRole).toString();
    return status == u"active"_s ? m_dangerHover : m_goodHover;
}

QString StudentTableView::actionTextAt(int row, int action) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    return StudentTableModel::actionText(action, m_model->index(row, 0).data(StudentTableModel::StatusRole).toString());
}

QPixmap StudentTableView::cachedPixmap(const QString &name, qreal devicePixelRatio) const
{
    // Rendering an icon from its drawing costs more than the rest of a row; every row shares five.
    const QString key = name + u'@' + QString::number(devicePixelRatio);
    auto it = m_pixmaps.constFind(key);
    if (it == m_pixmaps.constEnd()) {
        const int size = StudentCellDelegate::kIconSize;
        it = m_pixmaps.insert(key, icon(name, QColor(), size).pixmap(QSize(size, size), devicePixelRatio));
    }
    return *it;
}

QPixmap StudentTableView::actionPixmap(int row, int action, qreal devicePixelRatio) const
{
    switch (action) {
    case ViewProfile:
        return cachedPixmap(u"eye"_s, devicePixelRatio);
    case EditStudent:
        return cachedPixmap(u"pencil"_s, devicePixelRatio);
    case ResetPassword:
        return cachedPixmap(u"key-round"_s, devicePixelRatio);
    case ToggleStatus: {
        const bool active = m_model && m_model->index(row, 0).data(StudentTableModel::StatusRole).toString() ==
                                           u"active"_s;
        return cachedPixmap(active ? u"user-x"_s : u"user-check"_s, devicePixelRatio);
    }
    default:
        return {};
    }
}

QRect StudentTableView::actionRect(int row, int action) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount() || action >= m_model->offeredActionCount(row))
        return {};
    return StudentCellDelegate::actionRect(visualRect(m_model->index(row, StudentTableModel::ActionsColumn)), action);
}

int StudentTableView::actionAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != StudentTableModel::ActionsColumn)
        return kNoAction;
    for (int action = 0; action < offeredActionCount(index.row()); ++action) {
        if (actionRect(index.row(), action).contains(pos))
            return action;
    }
    return kNoAction;
}

QRect StudentTableView::badgeRect(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    const QModelIndex index = m_model->index(row, StudentTableModel::StatusColumn);
    return StudentCellDelegate::badgeRect(visualRect(index), index.data(StudentTableModel::StatusRole).toString(),
                                          font());
}

void StudentTableView::updateRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const QRect first = visualRect(m_model->index(row, 0));
    viewport()->update(QRect(0, first.top(), viewport()->width(), first.height()));
}

int StudentTableView::heightFor(int rows) const
{
    const int bar = m_overflows ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->sizeHint().height() + rows * kRowHeight + 2 * frameWidth() + bar;
}

// The student column takes the room the others leave, but never less than a name needs: in a narrow
// window it keeps that width and the table scrolls sideways in itself.
void StudentTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStudentColumn();
}

void StudentTableView::fitStudentColumn()
{
    if (!m_model)
        return;
    if (m_fitting)
        return;
    m_fitting = true;
    QHeaderView *h = horizontalHeader();
    // Gender, then the guardian, give way while a name would get less than it needs (the profile
    // shows both), so the row's class, status and actions stay in view on a laptop; they come back
    // when the table is wide enough.
    static constexpr std::pair<int, int> kGiveWay[] = {{StudentTableModel::GenderColumn, kGenderWidth},
                                                       {StudentTableModel::GuardianColumn, kGuardianWidth}};
    int fixed = 0;
    for (int column = 0; column < h->count(); ++column) {
        const bool givesWay = column == kGiveWay[0].first || column == kGiveWay[1].first;
        if (column != StudentTableModel::StudentColumn && !givesWay && !isColumnHidden(column))
            fixed += h->sectionSize(column);
    }
    int room = viewport()->width() - fixed;
    bool hideGender = room - kGenderWidth - kGuardianWidth < kStudentColumnMinimum;
    bool hideGuardian = room - kGuardianWidth < kStudentColumnMinimum;
    for (const auto &[column, width] : kGiveWay) {
        const bool hide = column == StudentTableModel::GenderColumn ? hideGender : hideGuardian;
        if (isColumnHidden(column) != hide) {
            setColumnHidden(column, hide);
            if (!hide)
                h->resizeSection(column, width);
        }
        if (!hide)
            room -= width;
    }
    // With both given way, a long name is cut (its tooltip holds it) rather than the row's actions.
    const int width = std::max(hideGuardian ? kStudentColumnNarrowest : kStudentColumnMinimum, room);
    m_fitting = false;
    if (h->sectionSize(StudentTableModel::StudentColumn) != width)
        h->resizeSection(StudentTableModel::StudentColumn, width);
}

void StudentTableView::updateGeometries()
{
    QTableView::updateGeometries();
    const bool overflows = horizontalHeader()->length() > viewport()->width();
    if (overflows != m_overflows) {
        m_overflows = overflows;
        Q_EMIT heightNeedChanged();
    }
}

void StudentTableView::setHover(int row, int action)
{
    if (row == m_hoverRow && action == m_hoverAction)
        return;
    const int before = m_hoverRow;
    m_hoverRow = row;
    m_hoverAction = action;
    updateRow(before);
    if (row != before)
        updateRow(row);
    if (action != kNoAction)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void StudentTableView::setFocusedAction(int action)
{
    if (action == m_focusAction)
        return;
    m_focusAction = action;
    const int row = currentIndex().row();
    updateRow(row);
    // In a narrow window the table scrolls sideways to the action, or back to the row's start.
    if (m_model && row >= 0)
        scrollTo(m_model->index(row, action == kNoAction ? int(StudentTableModel::StudentColumn)
                                                         : int(StudentTableModel::ActionsColumn)));
    announceFocus();
}

// Tells assistive technology where the keyboard is: the row's cell, or the actions cell, whose name
// reads the row's actions.
void StudentTableView::announceFocus()
{
    if (!QAccessible::isActive() || !m_model || !currentIndex().isValid() || !hasFocus())
        return;
    const int column = m_focusAction == kNoAction ? int(StudentTableModel::StudentColumn)
                                                  : int(StudentTableModel::ActionsColumn);
    // The table's accessible children count its header row and header column first.
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild((currentIndex().row() + 1) * (m_model->columnCount() + 1) + column + 1);
    QAccessible::updateAccessibility(&event);
}

void StudentTableView::trigger(int row, int action)
{
    if (!m_model)
        return;
    const QJsonObject student = m_model->studentAt(row);
    if (student.isEmpty() || action >= m_model->offeredActionCount(row))
        return;
    switch (action) {
    case ViewProfile:
        Q_EMIT profileRequested(student);
        break;
    case EditStudent:
        Q_EMIT editRequested(student);
        break;
    case ResetPassword:
        Q_EMIT resetPasswordRequested(student);
        break;
    case ToggleStatus:
        Q_EMIT statusToggleRequested(student);
        break;
    default:
        break;
    }
}

void StudentTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The keyboard on the row itself: a ring around the whole row (on an action, the delegate rings it).
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid() || m_focusAction != kNoAction || !m_model)
        return;
    const QRect first = visualRect(m_model->index(current.row(), 0));
    const QRect ring = QRect(1, first.top() + 1, viewport()->width() - 2, first.height() - 2);
    if (!ring.intersects(event->rect()))
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_focusRing, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(ring).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void StudentTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid() || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
        setFocusedAction(std::min<int>(m_focusAction + 1, offeredActionCount(current.row()) - 1));
        event->accept();
        return;
    case Qt::Key_Left:
        setFocusedAction(std::max<int>(m_focusAction - 1, kNoAction));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        trigger(current.row(), m_focusAction == kNoAction ? int(ViewProfile) : m_focusAction);
        event->accept();
        return;
    default:
        break;
    }
    // Up, Down, Page Up and Page Down move between rows; the keyboard stays on the same action.
    QTableView::keyPressEvent(event);
}

void StudentTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The keyboard stays on the same action, or on the last one a row with fewer offers.
    if (current.isValid() && m_focusAction >= offeredActionCount(current.row()))
        m_focusAction = offeredActionCount(current.row()) - 1;
    updateRow(previous.row());
    updateRow(current.row());
    announceFocus();
    // The page scrolls, not the table: bring the row the keyboard went to into view.
    if (!current.isValid() || !hasFocus())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRect row = visualRect(current);
        const QPoint at = viewport()->mapTo(area->widget(), QPoint(row.left(), row.center().y()));
        area->ensureVisible(at.x(), at.y(), 0, kRowHeight / 2 + 8);
        break;
    }
}

void StudentTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (m_model && !currentIndex().isValid() && m_model->rowCount() > 0 && event->reason() != Qt::MouseFocusReason)
        setCurrentIndex(m_model->index(0, StudentTableModel::StudentColumn));
    updateRow(currentIndex().row());
    announceFocus();
}

void StudentTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

void StudentTableView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    setHover(index.isValid() ? index.row() : -1, actionAt(pos));
    QTableView::mouseMoveEvent(event);
}

void StudentTableView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int action = event->button() == Qt::LeftButton ? actionAt(pos) : kNoAction;
    if (action == kNoAction) {
        QTableView::mousePressEvent(event);
        return;
    }
    // A press on an action is the action's, not the row's: the row's click would open the profile.
    m_pressRow = indexAt(pos).row();
    m_pressAction = action;
    event->accept();
}

void StudentTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressAction == kNoAction) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int row = m_pressRow;
    const int action = m_pressAction;
    m_pressRow = -1;
    m_pressAction = kNoAction;
    event->accept();
    // Released where it was pressed: the pointer may leave the icon to think again.
    if (event->button() == Qt::LeftButton && indexAt(pos).row() == row && actionAt(pos) == action)
        trigger(row, action);
}

void StudentTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click on an action is a second press of it, not a double click on the row.
    if (event->button() == Qt::LeftButton && actionAt(event->position().toPoint()) != kNoAction) {
        mousePressEvent(event);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void StudentTableView::changeEvent(QEvent *event)
{
    // Another type (the style sheet's, or the system's) measures the badges anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_statusWidths.clear();
        m_pixmaps.clear();
    }
    QTableView::changeEvent(event);
}

bool StudentTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave)
        setHover(-1, kNoAction);
    return QTableView::viewportEvent(event);
}

} // namespace korvex
