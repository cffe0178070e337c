#pragma once

#include "data/MutationDescriptor.h"

#include <QList>
#include <QString>

#include <optional>

namespace korvex::statustext {

// Style tones the views select colours by (style sheet: status="good|waiting|bad|syncing").
inline const QString kGood = QStringLiteral("good");
inline const QString kWaiting = QStringLiteral("waiting");
inline const QString kBad = QStringLiteral("bad");
inline const QString kSyncing = QStringLiteral("syncing");

// The pending-changes button of the status bar.
struct PendingSummary {
    QString text;
    QString tone;
    bool blinkingDot = false;
};
PendingSummary pendingSummary(const QList<QueuedMutation> &mutations, bool isSyncing);

// Entries that need the user: refused by the service, or changed there since they were made.
int rejectedCount(const QList<QueuedMutation> &mutations);

// "Connected" or "Offline Mode".
QString connectionText(bool offline);
// The API base address without its scheme.
QString apiWithoutScheme(const QString &baseUrl);
QString lastSyncText(const std::optional<QString> &lastSyncTime);

// The update indicator of the status bar.
struct UpdateIndicator {
    enum class Click { OpenDialog, Check };
    QString text;
    QString tooltip;
    bool pulsing = false;
    bool spinner = false;
    Click click = Click::Check;
};
// status: the update manager's status word ("available", "downloading", ...).
UpdateIndicator updateIndicator(const QString &status, const QString &version);

// A row of the pending-changes panel: "Update · Results" from UPDATE and "results".
QString entryTitle(const QString &operation, const QString &feature);
// "PUT /attendance/register · <local date and time>".
// When a queued write was made, in the user's short date and time.
QString entryWhen(const QString &createdAtIso);
QString entryDetail(const QString &method, const QString &path, const QString &createdAtIso);
// The status word and its tone.
QPair<QString, QString> entryStatus(const QString &status);

// Top bar: the connectivity pill's tooltip, and the manual sync button's.
QString pillTooltip(bool offline, const QString &baseUrl);
QString syncTooltip(const QString &baseUrl, const std::optional<QString> &lastSyncTime);

// Initials of the avatar: the first two characters of the name in capitals.
QString initials(const QString &name);

} // namespace korvex::statustext
