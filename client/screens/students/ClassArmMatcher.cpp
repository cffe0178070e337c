/*
 * Indexes the arms once under normalised label and code, then answers each lookup from these two
 * hashes. They hold positions in m_arms, so the array must not change after construction.
 */
#include "ClassArmMatcher.h"

#include "screens/academic-common/StudentFields.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ClassArmMatcher::ClassArmMatcher(const QJsonArray &arms) : m_arms(arms)
{
    for (qsizetype i = 0; i < m_arms.size(); ++i) {
        const QJsonObject arm = m_arms.at(i).toObject();
        // The first arm of a label or code wins, as a search in load order would.
        const QString label = normalise(studentfields::armLabel(arm));
        // QHash::insert() would overwrite an earlier entry. With arms 0 and 2 sharing the code
        // "JSS1", the check keeps "jss1" at 0.
        if (!m_byLabel.contains(label))
            m_byLabel.insert(label, i);
        const QString code = normalise(studentfields::text(arm, u"code"_s));
        if (!m_byCode.contains(code))
            m_byCode.insert(code, i);
    }
}

QString ClassArmMatcher::normalise(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c.toLower());
    }
    return out;
}

std::optional<QJsonObject> ClassArmMatcher::match(const QString &classText) const
{
    const QString key = normalise(classText);
    // Labels go first, so a text that is one arm's label and another's code finds the labelled
    // arm.
    auto it = m_byLabel.constFind(key);
    if (it == m_byLabel.constEnd()) {
        it = m_byCode.constFind(key);
        if (it == m_byCode.constEnd())
            return std::nullopt;
    }
    return m_arms.at(*it).toObject();
}

} // namespace korvex
