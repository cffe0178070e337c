#pragma once

#include "ActivityRecords.h"

#include <QAbstractListModel>

namespace korvex {

// The day groups flattened for one list: a heading row per day, then its entries.
class ActivityListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeadingRole = Qt::UserRole + 1, EntryRole, HeadingRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setGroups(const QList<activity::DayGroup> &groups);
    const QList<activity::DayGroup> &groups() const { return m_groups; }

private:
    struct Row {
        int group;
        int entry; // -1: the heading
    };
    QList<activity::DayGroup> m_groups;
    QList<Row> m_rows;
};

} // namespace korvex
