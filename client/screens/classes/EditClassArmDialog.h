#pragma once

#include "kit/FormModal.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonObject>

class QLineEdit;

namespace korvex {

class SectionChoice;

// "Edit Class Arm": rename an arm or move it to another section.
class EditClassArmDialog : public FormModal {
    Q_OBJECT
public:
    explicit EditClassArmDialog(QWidget *owner);

    // Fills the form from the arm; its section is found by id, or by name when stored as text.
    void setArm(const QJsonObject &arm, const QList<SchoolSection> &sections);
    const QJsonObject &arm() const { return m_armRecord; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *armField() const { return m_arm; }
    SectionChoice *sectionField() const { return m_section; }

Q_SIGNALS:
    void submitted(const QString &id, const QJsonObject &payload);

protected:
    void submit() override;

private:
    QJsonObject m_armRecord;
    QLineEdit *m_code;
    QLineEdit *m_arm;
    SectionChoice *m_section;
};

} // namespace korvex
