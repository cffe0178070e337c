#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace korvex {

class MutationQueue;
class SchoolStore;
struct QueuedMutation;

// Says which of the service's resources changed on this computer and why, so that every view of
// them can read them again: a queued write the service took or refused at replay (its path), a
// sync-down pass (the endpoints it refreshed), the connection coming back (everything may be stale).
// Views declare the endpoints they show and ask `touches`; they never decide from the reason alone.
class DataChanges : public QObject {
    Q_OBJECT
public:
    enum class Reason {
        Replayed,   // a queued write reached the service and was accepted
        Refused,    // a queued write reached the service and was refused
        SyncedDown, // a sync-down pass refreshed the offline copy of some lists
        BackOnline, // the service is reachable again after being gone
        Refreshed,  // the user asked for the page to be read again
    };
    Q_ENUM(Reason)

    struct Change {
        Reason reason = Reason::Refreshed;
        QStringList paths; // request paths (a query part is ignored); empty: anything may have changed
        QString localId;   // the queued write, for Replayed and Refused
    };

    DataChanges(MutationQueue *queue, SchoolStore *school, QObject *parent = nullptr);

    // A sync-down pass finished and refreshed these paths.
    void tellSyncedDown(const QStringList &paths);
    void tell(const Change &change);

    // The resource a path belongs to: its first segment, lower-cased, without the query
    // ("/inventory/6/issue?x=1" and "/inventory" are both "inventory").
    static QString resourceOf(const QString &path);
    // The path without its query, lower-cased, without a trailing slash.
    static QString pathOf(const QString &path);
    // Whether the change can concern a view of these endpoints ("*": of every resource). A write
    // concerns every view of its resource; a sync pass only the views of the paths it refreshed (or
    // of a path they lie under); reconnection and a refresh concern every view.
    static bool touches(const Change &change, const QStringList &endpoints);

Q_SIGNALS:
    void changed(const korvex::DataChanges::Change &change);

private:
    void onReplayed(const QueuedMutation &entry, Reason reason);
};

} // namespace korvex
