#include "StudentFilter.h"

#include "screens/academic-common/StudentFields.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void StudentIndex::reset(const QJsonArray &students)
{
    m_entries.clear();
    m_entries.reserve(students.size());
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        m_entries.append({student, studentfields::searchName(student), studentfields::searchRegistration(student),
                          studentfields::classId(student), studentfields::text(student, u"gender"_s).toLower()});
    }
}

QJsonArray StudentIndex::students() const
{
    QJsonArray out;
    for (const Entry &e : m_entries)
        out.append(e.student);
    return out;
}

bool StudentIndex::matches(qsizetype i, const StudentFilter &filter) const
{
    return matchesLowered(m_entries.at(i), filter.search.toLower(), filter.classId, filter.gender.toLower());
}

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
    const QString needle = filter.search.toLower();
    const QString gender = filter.gender.toLower();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (matchesLowered(m_entries.at(i), needle, filter.classId, gender))
            out.append(i);
    }
    return out;
}

} // namespace korvex
