#pragma once

#include "SubjectRecords.h"

#include <QFrame>

class QPushButton;

namespace korvex {

// One of the signed-in teacher's allocations, with the button that opens its score sheet.
class AllocationCard : public QFrame {
    Q_OBJECT
public:
    explicit AllocationCard(const SubjectClass &allocation, QWidget *parent = nullptr);

    const SubjectClass &allocation() const { return m_allocation; }
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void openRequested(const korvex::SubjectClass &allocation);

private:
    SubjectClass m_allocation;
    QPushButton *m_open;
};

} // namespace korvex
