/*
 * Gathers replayed writes, sync passes and the return of the connection into one changed signal,
 * which carries the reason and the paths concerned. The queue and the store report by signal,
 * other callers through tellSyncedDown or tell, and all these routes end in tell. The static
 * functions keep no state: touches compares a change with a view's endpoints, by resource or by
 * path depending on the reason.
 */
#include "DataChanges.h"

#include "MutationQueue.h"
#include "SchoolStore.h"

using namespace Qt::StringLiterals;

namespace korvex {

DataChanges::DataChanges(MutationQueue *queue, SchoolStore *school, QObject *parent) : QObject(parent)
{
    if (queue) {
        connect(queue, &MutationQueue::replayAnswered, this,
                [this](const QueuedMutation &entry) { onReplayed(entry, Reason::Replayed); });
        connect(queue, &MutationQueue::replayRefused, this,
                [this](const QueuedMutation &entry) { onReplayed(entry, Reason::Refused); });
    }
    if (school) {
        connect(school, &SchoolStore::offlineModeChanged, this, [this](bool offline) {
            if (!offline)
                tell({Reason::BackOnline, {}, {}});
        });
    }
}

void DataChanges::onReplayed(const QueuedMutation &entry, Reason reason)
{
    tell({reason, {entry.descriptor.path}, entry.localId});
}

void DataChanges::tellSyncedDown(const QStringList &paths)
{
    tell({Reason::SyncedDown, paths, {}});
}

void DataChanges::tell(const Change &change)
{
    Q_EMIT changed(change);
}

QString DataChanges::resourceOf(const QString &path)
{
    QStringView p(path);
    const qsizetype query = p.indexOf(u'?');
    if (query >= 0)
        p = p.left(query);
    while (p.startsWith(u'/'))
        p = p.mid(1);
    const qsizetype slash = p.indexOf(u'/');
    return (slash >= 0 ? p.left(slash) : p).toString().toLower();
}

QString DataChanges::pathOf(const QString &path)
{
    // The leading slash stays, unlike in resourceOf, so to a sync pass "inventory" and
    // "/inventory" are different paths.
    const qsizetype query = path.indexOf(u'?');
    QString p = (query >= 0 ? path.left(query) : path).toLower();
    while (p.endsWith(u'/'))
        p.chop(1);
    return p;
}

bool DataChanges::touches(const Change &change, const QStringList &endpoints)
{
    // An empty path list means anything may have changed; BackOnline relies on this and has no
    // case of its own below.
    if (change.paths.isEmpty() || change.reason == Reason::Refreshed)
        return true;
    for (const QString &changed : change.paths) {
        for (const QString &endpoint : endpoints) {
            if (endpoint == u"*"_s)
                return true;
            if (change.reason == Reason::SyncedDown) {
                // A pass refreshed exactly these lists: a view of another path of the same resource
                // (a register beside the list of one's classes) holds nothing newer.
                const QString refreshed = pathOf(changed);
                const QString shown = pathOf(endpoint);
                // The added slash keeps the match on whole segments: a refreshed "/inventory/6"
                // concerns a view of "/inventory", a refreshed "/inventory-log" does not.
                if (refreshed == shown || refreshed.startsWith(shown + u'/'))
                    return true;
            } else if (resourceOf(endpoint) == resourceOf(changed)) {
                // A write changes its whole resource: an issue of one item changes the register's list.
                return true;
            }
        }
    }
    return false;
}

} // namespace korvex
