#pragma once

#include "ResultsOverviewData.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace korvex {

// The overview table: every generated result, class by class in the order shown.
class ResultsOverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Section, Reference, Student, Class, Period, Average, Position, Action, ColumnCount };
    static constexpr int kRegistrationRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setGroups(const QList<ClassResultGroup> &groups);
    const QList<ClassResultGroup> &groups() const { return m_groups; }
    const StudentResult &resultAt(int row) const { return m_rows.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ClassResultGroup> m_groups;
    QList<StudentResult> m_rows;
};

// Draws a row's two actions, "View" and "Class", and reports which one was clicked. The action that has
// the keyboard carries a ring.
class ResultsOverviewActionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    enum class Hit { None, View, Class };
    static Hit hitAt(const QRect &cell, const QPoint &pos);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The action of the view's current row that has the keyboard (Hit::None: the row itself).
    void setKeyboardAction(Hit hit) { m_keyboardAction = hit; }
    Hit keyboardAction() const { return m_keyboardAction; }

Q_SIGNALS:
    void viewClicked(int row);
    void classClicked(int row);

private:
    Hit m_keyboardAction = Hit::None;
};

} // namespace korvex
