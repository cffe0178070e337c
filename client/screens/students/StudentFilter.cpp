#include "StudentFilter.h"

#include "screens/academic-common/StudentFields.h"

#include <QHash>
#include <QJsonDocument>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
// The position of text in list, added at its end when it is not there yet.
int positionIn(QStringList &list, QHash<QString, int> &at, const QString &text)
{
    const auto it = at.constFind(text);
    if (it != at.constEnd())
        return *it;
    list.append(text);
    return *at.insert(text, int(list.size() - 1));
}
} // namespace

void StudentIndex::reset(const QJsonArray &students)
{
    m_entries.clear();
    m_entries.squeeze();
    m_texts.clear();
    m_texts.squeeze();
    m_search.clear();
    m_search.squeeze();
    m_classIds.clear();
    m_genders.clear();
    QHash<QString, int> classAt, genderAt;
    // The records' texts first, then the blocks sized to them at once.
    QList<QByteArray> texts;
    texts.reserve(students.size());
    qsizetype textBytes = 0;
    QStringList search;
    search.reserve(students.size() * 2);
    qsizetype searchChars = 0;
    for (const QJsonValue &value : students) {
        const QJsonObject student = value.toObject();
        texts.append(QJsonDocument(student).toJson(QJsonDocument::Compact));
        textBytes += texts.last().size();
        search.append(studentfields::searchName(student));
        search.append(studentfields::searchRegistration(student));
        searchChars += search.at(search.size() - 2).size() + search.last().size();
        Entry e;
        e.classId = positionIn(m_classIds, classAt, studentfields::classId(student));
        e.gender = positionIn(m_genders, genderAt, studentfields::text(student, u"gender"_s).toLower());
        m_entries.append(e);
    }
    m_entries.squeeze();
    m_texts.reserve(textBytes);
    m_search.reserve(searchChars);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        e.text = {m_texts.size(), texts.at(i).size()};
        m_texts.append(texts.at(i));
        texts[i] = QByteArray();
        e.name = {m_search.size(), search.at(2 * i).size()};
        m_search.append(search.at(2 * i));
        e.registration = {m_search.size(), search.at(2 * i + 1).size()};
        m_search.append(search.at(2 * i + 1));
    }
}

QJsonObject StudentIndex::student(qsizetype i) const
{
    const Span t = m_entries.at(i).text;
    return QJsonDocument::fromJson(QByteArray::fromRawData(m_texts.constData() + t.at, t.size)).object();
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

bool StudentIndex::matchesLowered(const Entry &e, const QString &needle, const QString &classId,
                                  const QString &gender) const
{
    if (classId != StudentFilter::kAll && classId != m_classIds.at(e.classId))
        return false;
    if (gender != StudentFilter::kAll.toLower() && gender != m_genders.at(e.gender))
        return false;
    if (needle.isEmpty())
        return true;
    const QStringView all(m_search);
    return all.mid(e.name.at, e.name.size).contains(needle) ||
           all.mid(e.registration.at, e.registration.size).contains(needle);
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
