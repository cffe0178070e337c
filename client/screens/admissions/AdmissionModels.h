#pragma once

#include "kit/PagedTableModel.h"

#include <QJsonObject>
#include <QStyledItemDelegate>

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

Q_SIGNALS:
    void actionPressed(int row, const QString &action);
};

} // namespace korvex
