#pragma once

#include "kit/SignInCredential.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace korvex {

class CredentialsDialog;
class MutationQueue;
struct ApiResponse;
struct QueuedMutation;

// Temporary sign-in details that came back when a queued enrolment or staff account was sent during a
// replay: the service hands them out once, in that answer, and nobody is looking at the form any more.
// The inbox keeps them in memory only (never on disk), for the user who queued the write, and offers
// them to that user once, in the credentials dialog.
//
// One inbox lives beside the queue for the whole run (attach() at start; of() finds it), so the
// students and staff screens share it and no replay is missed while neither is open.
class PendingCredentials : public QObject {
    Q_OBJECT
public:
    // One write's sign-in details.
    struct Batch {
        QString ownerId;    // the user who queued the write
        QString feature;    // "students" or "staff"
        QString loginLabel; // "Reg. number" or "Email / staff ID"
        QList<SignInCredential> credentials;
    };

    // Creates the queue's inbox unless it has one; returns it.
    static PendingCredentials *attach(MutationQueue *queue);
    // The queue's inbox, or null when none was attached.
    static PendingCredentials *of(const MutationQueue *queue);

    // The sign-in details a replayed answer carries, when the write was an enrolment, a bulk admission,
    // a new staff account or a staff import; none otherwise.
    static std::optional<Batch> fromReplay(const QueuedMutation &entry, const ApiResponse &response);

    // What waits for the user the queue now works for (its owner), oldest first.
    // `feature` limits each of these to one kind ("students", "staff"; empty: all).
    QList<Batch> waiting(const QString &feature = {}) const;
    int waitingCount(const QString &feature = {}) const; // people, over all of that user's batches
    // "Sign-in details for <n> people added while offline are ready. …"; empty when none wait.
    QString noticeText(const QString &feature = {}) const;

    // Hands the waiting details to the user and forgets them: shown once. `feature` limits it to one
    // kind ("students", "staff"; empty: all).
    QList<Batch> take(const QString &feature = {});
    // Shows what waits for `feature` in `dialog` (merged, with the batch's login label) and forgets it;
    // false when nothing waited.
    bool offer(CredentialsDialog *dialog, const QString &feature = {});

    void clear();

Q_SIGNALS:
    // New details arrived (for anyone); the owner's screens show a notice.
    void arrived(const QString &feature);
    void changed();

private:
    explicit PendingCredentials(MutationQueue *queue);
    void onReplay(const QueuedMutation &entry, const ApiResponse &response);
    bool isForCurrentUser(const Batch &batch) const;

    QPointer<MutationQueue> m_queue;
    QList<Batch> m_batches;
};

} // namespace korvex
