#pragma once

#include "screens/academic-common/AcademicRecords.h"

#include <QComboBox>

namespace korvex {

// A required choice of school sections, shown by name, with "Select a section" while none is chosen.
class SectionChoice : public QComboBox {
    Q_OBJECT
public:
    explicit SectionChoice(QWidget *parent = nullptr);

    // Refills the choice; the section chosen before stays chosen when it is still offered.
    void setSections(const QList<SchoolSection> &sections);
    // Refills the choice as above and, when nothing stays chosen, chooses the first section.
    void setSectionsOrFirst(const QList<SchoolSection> &sections);
    // The chosen section, or null.
    const SchoolSection *chosen() const;
    void choose(int index) { setCurrentIndex(index); }

private:
    QList<SchoolSection> m_sections;
};

} // namespace korvex
