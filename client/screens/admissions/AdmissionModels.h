#pragma once

#include "kit/PagedTableModel.h"

#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QTableView>

namespace korvex {

// The actions of a row, as texts; the actions delegate draws them as buttons.
inline constexpr int kRowActionsRole = Qt::UserRole + 10;
inline constexpr int kBadgeRole = Qt::UserRole + 11; // "good", "waiting", "info", "bad", "muted"

// The cycles table, 10 a page.
class CycleTableModel : public PagedTableModel<QJsonObject> {
    Q_OBJECT
public:
    enum Column { Title, Session, Fee, Period, Applications, Status, Action };
    explicit CycleTableModel(QObject *parent = nullptr);
    void setCycles(const QJsonArray &cycles);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    using PagedTableModel::recordAt;
    using PagedTableModel::records;
};

// The applicants table, 10 a page.
class ApplicantTableModel : public PagedTableModel<QJsonObject> {
    Q_OBJECT
public:
    enum Column { Tracking, Candidate, AppliedClass, Parent, Payment, Status, Action };
    explicit ApplicantTableModel(QObject *parent = nullptr);
    void setApplications(const QJsonArray &applications);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    using PagedTableModel::recordAt;
    using PagedTableModel::records;
};

// Draws a cell's actions (kRowActionsRole) as small buttons and reports which one was pressed;
// a cell with a badge (kBadgeRole) is drawn as a coloured pill.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QList<QRect> actionRects(const QRect &cell, const QStringList &actions, const QFontMetrics &metrics);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Runs a row's action as a click on it would.
    void press(int row, const QString &action) { Q_EMIT actionPressed(row, action); }

Q_SIGNALS:
    void actionPressed(int row, const QString &action);
};

// A table of rows with drawn actions (cycles, applicants), which the keyboard works as the pointer
// does: Up and Down move between rows, Right and Left from the row to each of its actions and back,
// and Enter or Space runs the action that has the keyboard, or the row's first action (its main
// one) when the row itself has it. The action with the keyboard carries a ring.
class RowActionsTable : public QTableView {
    Q_OBJECT
public:
    static constexpr int kNoAction = -1;

    RowActionsTable(QAbstractItemModel *model, RowActionsDelegate *delegate, int actionColumn,
                    QWidget *parent = nullptr);
    // The action of the current row that has the keyboard, or kNoAction.
    int focusedAction() const { return m_focusAction; }
    // Whether the drawn action `action` of this cell has the keyboard.
    bool hasKeyboardOn(const QModelIndex &index, int action) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QStringList actionsOf(int row) const;
    void setFocusedAction(int action);
    void announceFocus();

    RowActionsDelegate *m_delegate;
    int m_actionColumn;
    int m_focusAction = kNoAction;
};

} // namespace korvex
