/*
 * Keeps a copy of the sections in the same order as the combo box rows, so the current row number
 * also finds the full record.
 */
#include "SectionChoice.h"

namespace korvex {

SectionChoice::SectionChoice(QWidget *parent) : QComboBox(parent)
{
    setPlaceholderText(QStringLiteral("Select a section"));
}

void SectionChoice::setSections(const QList<SchoolSection> &sections)
{
    // The id is copied out first because chosen() points into m_sections, which the next line
    // replaces.
    const QString before = chosen() ? chosen()->id : QString();
    m_sections = sections;
    clear();
    int keep = -1;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        addItem(sections[i].name, sections[i].id);
        if (!before.isEmpty() && sections[i].id == before)
            keep = int(i);
    }
    setCurrentIndex(keep);
}

void SectionChoice::setSectionsOrFirst(const QList<SchoolSection> &sections)
{
    setSections(sections);
    if (!chosen() && !sections.isEmpty())
        choose(0);
}

// The pointer refers to this object's own list, so don't keep it across a refill.
const SchoolSection *SectionChoice::chosen() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_sections.size() ? &m_sections.at(i) : nullptr;
}

} // namespace korvex
