#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex {

class LocalStorage;
class SessionStore;

// Work set aside unsaved and kept on this computer for a user: register marks, timetable periods and
// score sheet marks. The screens write them (under their own key prefix); the workspace reads them
// all from local storage, whichever screen shows and whether or not it was opened this run, so that
// quitting and signing out can say what is kept before the user goes.
struct KeptDraft {
    QString storageKey; // the full local storage key
    QString key;        // the key the screen knows it by ("user|…")
    QString words;      // "Attendance register · JSS1 B · Fri 1 Jan 2027 · 3 marks not saved"
    QString tabId;      // the tab whose screen takes it back
    QJsonObject tabParams;
};

namespace keptdrafts {

inline const QString kAttendancePrefix = QStringLiteral("korvex-attendance-draft:");
inline const QString kTimetablePrefix = QStringLiteral("korvex-timetable-draft:");
inline const QString kScoreSheetPrefix = QStringLiteral("korvex-scoresheet-draft:");

// A draft's stored form: its description and how to open it, beside the screen's own data under
// `dataName` ("rows", "periods").
QString encode(const QString &words, const QString &tabId, const QJsonObject &tabParams, const QString &dataName,
               const QJsonValue &data);
// The screen's data of a stored draft; drafts kept before they carried a description were the bare
// array.
QJsonValue dataOf(const QString &text, const QString &dataName);

// The user's kept drafts, oldest kind first (registers, timetables, score sheets), each in words.
// A user id that is empty has none.
QList<KeptDraft> of(const LocalStorage *storage, const QString &userId);
void drop(LocalStorage *storage, const KeptDraft &draft);

// "1 mark", "3 marks".
QString count(qsizetype n, const QString &one, const QString &many);

// The signed-in user, whose drafts a screen keeps and offers again; empty when nobody is.
QString ownerOf(const SessionStore *session);

// One screen's drafts, by the key the screen knows them by: on local storage under the screen's prefix,
// with their words and how to open them, or, without a storage (a screen built alone in a test), in
// memory for this run only.
class Shelf {
public:
    Shelf(LocalStorage *storage, const QString &prefix, const QString &dataName);
    void keep(const QString &key, const QString &words, const QString &tabId, const QJsonObject &tabParams,
              const QJsonValue &data);
    // The kept data, removed from the shelf.
    std::optional<QJsonValue> take(const QString &key);
    void drop(const QString &key);
    // The keys kept for this user.
    QStringList keysOf(const QString &userId) const;

private:
    LocalStorage *m_storage;
    QString m_prefix;
    QString m_dataName;
};

} // namespace keptdrafts

} // namespace korvex
