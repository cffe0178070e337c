/*
 * Turns raw sync, connection and update state into the words, tones and tooltips the shell shows.
 * The functions keep no state: each result comes from the arguments, apart from the compiled-in
 * KORVEX_VERSION and the locale and time zone that entryWhen reads. pendingSummary relies on
 * rejectedCount, and entryDetail on entryWhen, so changing either helper changes both texts.
 * Status words are compared case-sensitively: queue entries use capitals, the update status lower
 * case.
 */
#include "StatusTexts.h"

#include "kit/Initials.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

namespace korvex::statustext {

using namespace Qt::Literals::StringLiterals;

int rejectedCount(const QList<QueuedMutation> &mutations)
{
    return int(std::count_if(mutations.cbegin(), mutations.cend(), [](const QueuedMutation &m) {
        return m.status == u"FAILED"_s || m.status == u"CONFLICT"_s;
    }));
}

PendingSummary pendingSummary(const QList<QueuedMutation> &mutations, bool isSyncing)
{
    const int rejected = rejectedCount(mutations);
    // Whatever is not rejected counts as waiting, including an entry that is being sent right now.
    const int waiting = int(mutations.size()) - rejected;
    // Rejections outrank everything else: of five entries with two rejected, the text is "2
    // changes need attention", and neither the other three nor isSyncing shows.
    if (rejected > 0)
        return {QString::number(rejected) +
                    (rejected == 1 ? u" change needs attention"_s : u" changes need attention"_s),
                kBad, false};
    if (waiting > 0)
        return {(isSyncing ? u"Syncing"_s : u"Waiting to sync"_s) + u": "_s + QString::number(waiting) + u" "_s +
                    (waiting == 1 ? u"change"_s : u"changes"_s),
                kWaiting, true};
    return {u"All changes synced"_s, kGood, false};
}

QString connectionText(bool offline)
{
    return offline ? u"Offline Mode"_s : u"Connected"_s;
}

QString apiWithoutScheme(const QString &baseUrl)
{
    const qsizetype at = baseUrl.indexOf(u"://"_s);
    return at >= 0 ? baseUrl.mid(at + 3) : baseUrl;
}

QString lastSyncText(const std::optional<QString> &lastSyncTime)
{
    return u"Last Sync: "_s + (lastSyncTime && !lastSyncTime->isEmpty() ? *lastSyncTime : u"Not yet synced"_s);
}

UpdateIndicator updateIndicator(const QString &status, const QString &version)
{
    if (status == u"available"_s)
        return {u"Update Available (v"_s + version + u")"_s, u"Click to download and install update"_s, true, false,
                UpdateIndicator::Click::OpenDialog};
    if (status == u"downloading"_s)
        return {u"Downloading Update..."_s, {}, false, true, UpdateIndicator::Click::OpenDialog};
    if (status == u"downloaded"_s)
        return {u"Restart to Apply Update"_s, {}, false, false, UpdateIndicator::Click::OpenDialog};
    // The running version, not a fixed "v1.0.0" that would go stale at the first release after it.
    return {u"Korvex Desktop v"_s + QStringLiteral(KORVEX_VERSION), u"Click to check for application updates"_s, false, false,
            UpdateIndicator::Click::Check};
}

namespace {

// Only white space starts a new word, so "update · results" becomes "Update · Results" while a
// letter after a hyphen keeps its case.
QString capitaliseWords(const QString &text)
{
    QString result = text;
    bool start = true;
    for (QChar &c : result) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return result;
}

} // namespace

QString entryTitle(const QString &operation, const QString &feature)
{
    return capitaliseWords(operation.toLower() + u" · "_s + feature);
}

QString entryWhen(const QString &createdAtIso)
{
    const QDateTime created = QDateTime::fromString(createdAtIso, Qt::ISODateWithMs);
    // A timestamp that does not parse is shown as it came rather than as an empty date.
    return created.isValid() ? QLocale().toString(created.toLocalTime(), QLocale::ShortFormat) : createdAtIso;
}

QString entryDetail(const QString &method, const QString &path, const QString &createdAtIso)
{
    return method + u" "_s + path + u" · "_s + entryWhen(createdAtIso);
}

QPair<QString, QString> entryStatus(const QString &status)
{
    if (status == u"FAILED"_s)
        return {u"Rejected"_s, kBad};
    if (status == u"CONFLICT"_s)
        return {u"Changed on the service"_s, kBad};
    if (status == u"SYNCING"_s)
        return {u"Syncing"_s, kSyncing};
    // Any status not matched above reads as waiting, so an unknown word is not presented as a
    // rejection.
    return {u"Waiting"_s, kWaiting};
}

QString pillTooltip(bool offline, const QString &baseUrl)
{
    return offline ? u"Working offline — changes queued"_s : u"Connected to "_s + baseUrl + u"/"_s;
}

QString syncTooltip(const QString &baseUrl, const std::optional<QString> &lastSyncTime)
{
    // host() drops scheme, port and path, which keeps this tooltip shorter than the one on the
    // pill.
    return u"Sync with "_s + QUrl(baseUrl).host() + u" (Last: "_s +
           (lastSyncTime && !lastSyncTime->isEmpty() ? *lastSyncTime : u"Pending"_s) + u")"_s;
}

QString initials(const QString &name)
{
    const QString shown = kit::initialsOfName(name);
    return shown.isEmpty() ? u"KX"_s : shown;
}

} // namespace korvex::statustext
