#pragma once

#include "FeeRecords.h"

#include "kit/Modal.h"

class QFormLayout;

namespace korvex {

// "Fee Schedule Details": the read-only rows of one schedule.
class ScheduleDetailsDialog : public Modal {
    Q_OBJECT
public:
    explicit ScheduleDetailsDialog(QWidget *owner);
    void setSchedule(const FeeSchedule &schedule);
    QList<QPair<QString, QString>> rows() const { return m_rows; }

private:
    QFormLayout *m_form;
    QList<QPair<QString, QString>> m_rows;
};

} // namespace korvex
