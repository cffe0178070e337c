/*
 * Answers directory searches from a few texts extracted once per student, instead of reading the
 * JSON again for each key typed. reset builds one entry per row in the same order, so an entry's
 * position is also the row's index, and both matches and filter lean on that.
 */
#include "StudentFilter.h"

#include "screens/academic-common/StudentFields.h"

#include <QSet>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void StudentIndex::reset(const JsonRows &students)
{
    m_students = students;
    m_entries.clear();
    m_entries.reserve(students.size());
    // Thousands of students share a few dozen arms and two genders: one copy of each text.
    QSet<QString> shared;
    // QSet::insert returns the element already held when the text is a duplicate, and copies of a
    // QString share its data.
    const auto once = [&shared](const QString &text) { return *shared.insert(text); };
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QJsonObject student = students.at(i);
        m_entries.append({studentfields::searchName(student), studentfields::searchRegistration(student),
                          once(studentfields::classId(student)),
                          once(studentfields::text(student, u"gender"_s).toLower())});
    }
}

bool StudentIndex::matches(qsizetype i, const StudentFilter &filter) const
{
    return matchesLowered(m_entries.at(i), filter.search.toLower(), filter.classId, filter.gender.toLower());
}

// Expects needle and gender already lowered, which is why kAll is lowered for the comparison too.
// The class id is compared exactly.
bool StudentIndex::matchesLowered(const Entry &e, const QString &needle, const QString &classId, const QString &gender)
{
    if (classId != StudentFilter::kAll && classId != e.classId)
        return false;
    if (gender != StudentFilter::kAll.toLower() && gender != e.gender)
        return false;
    return needle.isEmpty() || e.name.contains(needle) || e.registration.contains(needle);
}

QList<qsizetype> StudentIndex::filter(const StudentFilter &filter) const
{
    QList<qsizetype> out;
    out.reserve(m_entries.size());
    // Lowered once here rather than once per student, as calling matches in the loop would do.
    const QString needle = filter.search.toLower();
    const QString gender = filter.gender.toLower();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (matchesLowered(m_entries.at(i), needle, filter.classId, gender))
            out.append(i);
    }
    return out;
}

} // namespace korvex
