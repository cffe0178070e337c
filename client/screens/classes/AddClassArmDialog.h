#pragma once

#include "kit/FormModal.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonObject>

class QLineEdit;

namespace korvex {

class SectionChoice;

// "Add Class Arm": one arm of a class level in a section.
class AddClassArmDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddClassArmDialog(QWidget *owner);

    // The first section becomes the default when none is chosen yet.
    void setSections(const QList<SchoolSection> &sections);
    SectionChoice *sectionField() const { return m_section; }
    QLineEdit *codeField() const { return m_code; }
    QLineEdit *armField() const { return m_arm; }
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    SectionChoice *m_section;
    QLineEdit *m_code;
    QLineEdit *m_arm;
};

} // namespace korvex
