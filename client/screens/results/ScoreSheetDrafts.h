#pragma once

#include "ScoreSheet.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

class LocalStorage;

// Marks typed on a sheet that was left before it was saved (its tab closed, another screen opened,
// the application quit), kept on this computer's local storage for the signed-in user, like the
// queue, until that sheet is opened again, after a restart too. Without a storage (a sheet built
// alone in a test) they are kept for this run only.
class ScoreSheetDrafts {
public:
    static ScoreSheetDrafts &instance();

    // words: the sheet as the user knows it ("Mathematics · JSS1 B"); loaded: the marks as the
    // service gave them, so that the kept draft can say how many students' marks are not saved.
    void park(LocalStorage *storage, const QString &userId, const QString &subjectClassId, QList<ScoreSheetRow> rows,
              const QString &words = {}, const QList<ScoreSheetRow> &loaded = {});
    // The parked marks, removed from the keeper.
    std::optional<QList<ScoreSheetRow>> take(LocalStorage *storage, const QString &userId,
                                             const QString &subjectClassId);
    bool has(const LocalStorage *storage, const QString &userId, const QString &subjectClassId) const;
    // Forgets the drafts kept for this run and, given a storage, every sheet's draft kept on it.
    void clear(LocalStorage *storage = nullptr);

private:
    QHash<QString, QList<ScoreSheetRow>> m_drafts; // "userId|subjectClassId"
};

} // namespace korvex
