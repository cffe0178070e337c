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

bool DataChanges::touches(const Change &change, const QStringList &endpoints)
{
    if (change.paths.isEmpty() || change.reason == Reason::Refreshed)
        return true;
    for (const QString &path : change.paths) {
        const QString resource = resourceOf(path);
        for (const QString &endpoint : endpoints) {
            if (endpoint == u"*"_s || resourceOf(endpoint) == resource)
                return true;
        }
    }
    return false;
}

} // namespace korvex
