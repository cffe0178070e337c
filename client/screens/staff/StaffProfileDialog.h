#pragma once

#include "StaffRecords.h"
#include "kit/Modal.h"

class QLabel;
class QPushButton;

namespace korvex {

// A member's full profile, with reset and edit when the user may act on them.
class StaffProfileDialog : public Modal {
    Q_OBJECT
public:
    explicit StaffProfileDialog(QWidget *owner);

    void showMember(const staff::StaffMember &member, bool mayAct);
    const staff::StaffMember &member() const { return m_member; }
    bool showsMember(const QString &id) const { return isOpen() && m_member.id == id; }
    // A status switch shows at once, before the directory reloads.
    void setStatus(const QString &status);
    QString value(const QString &objectName) const;

    QPushButton *resetButton() const { return m_reset; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void editRequested(const staff::StaffMember &member);
    void resetRequested(const staff::StaffMember &member);

private:
    staff::StaffMember m_member;
    QLabel *m_initials, *m_name, *m_role, *m_staffId, *m_email, *m_phone, *m_subjects, *m_classes, *m_status;
    QPushButton *m_reset, *m_edit, *m_close;
};

} // namespace korvex
