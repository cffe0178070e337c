#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QJsonObject>

namespace korvex {

// One page of tickets: "Subject & Description", "Sender", "Category", "Date", "Status", "Action".
// Every cell is display text, so nothing a sender wrote is ever rendered as markup.
class ComplaintTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Subject, Sender, Category, Date, Status, Action, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(const QList<QJsonObject> &rows);
    QJsonObject ticketAt(int row) const { return m_rows.value(row); }

    // The icon-set drawing beside a ticket's state ("clock" while pending) and the state's colour.
    static QString statusIconName(const QJsonObject &ticket);
    static QColor statusColor(const QJsonObject &ticket);

private:
    QList<QJsonObject> m_rows;
};

} // namespace korvex
