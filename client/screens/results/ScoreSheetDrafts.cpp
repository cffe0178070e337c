#include "ScoreSheetDrafts.h"

namespace korvex {

namespace {
QString keyOf(const QString &userId, const QString &subjectClassId)
{
    return userId + QLatin1Char('|') + subjectClassId;
}
} // namespace

ScoreSheetDrafts &ScoreSheetDrafts::instance()
{
    static ScoreSheetDrafts drafts;
    return drafts;
}

void ScoreSheetDrafts::park(const QString &userId, const QString &subjectClassId, QList<ScoreSheetRow> rows)
{
    m_drafts.insert(keyOf(userId, subjectClassId), std::move(rows));
}

std::optional<QList<ScoreSheetRow>> ScoreSheetDrafts::take(const QString &userId, const QString &subjectClassId)
{
    const QString key = keyOf(userId, subjectClassId);
    if (!m_drafts.contains(key))
        return std::nullopt;
    return m_drafts.take(key);
}

bool ScoreSheetDrafts::has(const QString &userId, const QString &subjectClassId) const
{
    return m_drafts.contains(keyOf(userId, subjectClassId));
}

} // namespace korvex
