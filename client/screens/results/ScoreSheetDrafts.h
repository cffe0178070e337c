#pragma once

#include "ScoreSheet.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

// Marks typed on a sheet that was left before it was saved (its tab closed, another screen opened),
// kept in memory for the signed-in user until that sheet is opened again. Nothing is written to disk.
class ScoreSheetDrafts {
public:
    static ScoreSheetDrafts &instance();

    void park(const QString &userId, const QString &subjectClassId, QList<ScoreSheetRow> rows);
    // The parked marks, removed from the keeper.
    std::optional<QList<ScoreSheetRow>> take(const QString &userId, const QString &subjectClassId);
    bool has(const QString &userId, const QString &subjectClassId) const;
    void clear() { m_drafts.clear(); }

private:
    QHash<QString, QList<ScoreSheetRow>> m_drafts; // "userId|subjectClassId"
};

} // namespace korvex
