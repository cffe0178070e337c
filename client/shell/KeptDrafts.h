#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex {

class LocalStorage;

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

} // namespace keptdrafts

} // namespace korvex
