#pragma once

#include "kit/FormModal.h"
#include "screens/academic-common/AcademicRecords.h"

#include <QJsonObject>

class QLabel;
class QLineEdit;

namespace korvex {

class SectionChoice;

// "Generate Bulk Class Streams": several arms of one class level at once, from comma-separated names.
class BulkClassArmsDialog : public FormModal {
    Q_OBJECT
public:
    explicit BulkClassArmsDialog(QWidget *owner);

    void setSections(const QList<SchoolSection> &sections);
    QLineEdit *levelField() const { return m_level; }
    QLineEdit *namesField() const { return m_names; }
    QLabel *countHint() const { return m_hint; }
    SectionChoice *sectionField() const { return m_section; }
    // The names go; the level stays for the next level's streams.
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    void updateCount();

    QLineEdit *m_level;
    QLineEdit *m_names;
    QLabel *m_hint;
    SectionChoice *m_section;
};

} // namespace korvex
