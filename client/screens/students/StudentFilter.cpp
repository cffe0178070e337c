#include "StudentFilter.h"

#include "screens/academic-common/StudentFields.h"

#include <QHash>
#include <QJsonDocument>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void StudentIndex::reset(const QJsonArray &students)
{
    m_entries.clear();
    m_entries.squeeze();
    m_entries.reserve(students.size());
    // One copy of each class identifier and gender text, which every student of it shares.
    QHash<QString, QString> shared;
    const auto once = [&shared](const QString &text) {
        const auto it = shared.constFind(text);
        return it != shared.constEnd() ? *it : *shared.insert(text, text);
    };
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        QString name = studentfields::searchName(student);
        name.squeeze();
        QString registration = studentfields::searchRegistration(student);
        registration.squeeze();
        m_entries.append({QJsonDocument(student).toJson(QJsonDocument::Compact), std::move(name),
                          std::move(registration), once(studentfields::classId(student)),
                          once(studentfields::text(student, u"gender"_s).toLower())});
    }
}

QJsonObject StudentIndex::student(qsizetype i) const
{
    return QJsonDocument::fromJson(m_entries.at(i).text).object();
}

QJsonArray StudentIndex::students() const
{
    QJsonArray out;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        out.append(student(i));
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
