#pragma once

#include "StaffRecords.h"
#include "kit/Card.h"

class QPushButton;

namespace korvex {

// One member of the directory: initials, name, role, status, contacts and subjects, with the
// actions the signed-in user may take on them.
class StaffCard : public Card {
    Q_OBJECT
public:
    StaffCard(const staff::StaffMember &member, bool mayAct, QWidget *parent = nullptr);

    const staff::StaffMember &member() const { return m_member; }
    QPushButton *profileButton() const { return m_profile; }
    QPushButton *editButton() const { return m_edit; }     // null when not permitted
    QPushButton *resetButton() const { return m_reset; }   // null when not permitted
    QPushButton *statusButton() const { return m_status; } // null when not permitted
    QString text(const QString &objectName) const;

Q_SIGNALS:
    void profileRequested(const staff::StaffMember &member);
    void editRequested(const staff::StaffMember &member);
    void resetRequested(const staff::StaffMember &member);
    void statusToggleRequested(const staff::StaffMember &member);

private:
    staff::StaffMember m_member;
    QPushButton *m_profile = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_status = nullptr;
};

} // namespace korvex
