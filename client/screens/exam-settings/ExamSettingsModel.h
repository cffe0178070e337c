#pragma once

#include "ExamSettingsRecords.h"

#include <QAbstractTableModel>

namespace korvex {

// The exam-settings table: one row per term's portal settings.
class ExamSettingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Term, Session, CaPortal, ExamPortal, Actions, ColumnCount };
    // Portal cells: whether the portal is open (bool), and the " - "-joined window text.
    static constexpr int kIsOpenRole = Qt::UserRole + 1;
    static constexpr int kWindowRole = Qt::UserRole + 2;

    explicit ExamSettingsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRecords(QList<ExamSettingsRecord> records);
    const QList<ExamSettingsRecord> &records() const { return m_records; }
    const ExamSettingsRecord *recordAt(int row) const;
    void removeRecord(const QString &id);

private:
    QList<ExamSettingsRecord> m_records;
};

} // namespace korvex
