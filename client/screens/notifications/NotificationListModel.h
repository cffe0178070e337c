#pragma once

#include "NotificationRecords.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>

namespace korvex {

// One page of the filtered notices, for the list view and its delegate.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NoticeRole = Qt::UserRole + 1,
        UnreadRole,
        IdRole,
        // "Waiting to sync", "Refused: <reason>" while a write kept on this computer waits for the notice.
        MarkRole
    };

    explicit NotificationListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rows and which of them are read.
    void setRows(const QList<QJsonObject> &rows, const QSet<QString> &read);
    QJsonObject noticeAt(int row) const { return m_rows.value(row); }

private:
    QList<QJsonObject> m_rows;
    QSet<QString> m_read;
};

} // namespace korvex
