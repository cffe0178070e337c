/*
 * Watches one entry of the offline mutation queue by its local id and tells a callback, or a
 * notice, what becomes of it. A small follower object hangs under the caller's owner, listens to
 * the queue's replay answers and its general change signal, and compares each change with the last
 * copy it kept. Refusals and conflicts are reported while the following goes on; acceptance or
 * disappearance ends it. The notice helpers are built on the same follower.
 */
#include "QueuedOutcome.h"

#include "data/MutationQueue.h"
#include "kit/SmallBlocks.h"

#include <QObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace korvex::queuedoutcome {

namespace {

// Lives under the owner; gone when the write ended or the owner went.
class Follower : public QObject {
public:
    Follower(QObject *owner, MutationQueue *queue, QString localId, Done done)
        : QObject(owner), m_queue(queue), m_localId(std::move(localId)), m_done(std::move(done))
    {
        connect(queue, &MutationQueue::replayAnswered, this, [this](const QueuedMutation &entry) {
            if (entry.localId == m_localId)
                end(End::Sent, entry);
        });
        connect(queue, &MutationQueue::replayRefused, this, [this](const QueuedMutation &entry) {
            if (entry.localId == m_localId)
                end(End::Refused, entry);
        });
        connect(queue, &MutationQueue::changed, this, &Follower::checkDiscarded);
        // The id is set even when the queue does not hold the entry, so a later Discarded still
        // names the write. An entry already in conflict here is not reported for it, since only a
        // move into that status is.
        m_last.localId = m_localId;
        if (const QueuedMutation *held = find())
            m_last = *held;
    }

private:
    const QueuedMutation *find() const
    {
        if (!m_queue)
            return nullptr;
        for (const QueuedMutation &m : m_queue->allMutations())
            if (m.localId == m_localId)
                return &m;
        return nullptr;
    }
    void checkDiscarded()
    {
        if (const QueuedMutation *held = find()) {
            // Held as a conflict at replay: the user is told once; sent or dropped later, it ends then.
            const bool nowConflict = held->status == MutationQueue::kConflict;
            const bool wasConflict = m_last.status == MutationQueue::kConflict;
            // Tried again after a refusal: it waits once more, and its end is still to come.
            m_last = *held;
            if (nowConflict && !wasConflict)
                end(End::Conflict, m_last);
            return;
        }
        // Gone without an answer at replay: the user discarded it (an accepted one was told first).
        end(End::Discarded, m_last);
    }
    // Sent and Discarded end the following; Refused and Conflict can be reported several times, as
    // when a retried write is refused again.
    void end(End how, const QueuedMutation &entry)
    {
        if (m_ended)
            return;
        if (how == End::Refused || how == End::Conflict) {
            // A refused write stays in the queue and may be tried again: keep following it.
            Done done = m_done;
            // Calling a local copy keeps the callable alive if it deletes the owner, and with it
            // this follower and m_done.
            done(how, entry);
            return;
        }
        // deleteLater waits for the event loop, so the change signal for an accepted entry's
        // removal can still arrive after Sent; the flag keeps that from being reported as
        // Discarded too.
        m_ended = true;
        Done done = std::move(m_done);
        deleteLater();
        done(how, entry);
    }

    QPointer<MutationQueue> m_queue;
    QString m_localId;
    Done m_done;
    QueuedMutation m_last;
    bool m_ended = false;
};

} // namespace

void follow(QObject *owner, MutationQueue *queue, const QString &localId, Done done)
{
    if (!owner || !queue || localId.isEmpty() || !done)
        return;
    new Follower(owner, queue, localId, std::move(done));
}

void followNotice(QObject *owner, MutationQueue *queue, const QString &localId, std::function<QString()> current,
                  std::function<void(const QString &)> set, QString queuedText, QString sentText)
{
    follow(owner, queue, localId, [current, set, queuedText, sentText](End end, const QueuedMutation &entry) {
        if (end == End::Refused) {
            set(refusedText(entry));
            return;
        }
        if (end == End::Conflict) {
            set(conflictText());
            return;
        }
        // Texts are compared whole, so a notice that has since changed to anything else stays. A
        // discard clears it with an empty string.
        const QString shown = current();
        if (shown != queuedText && shown != refusedText(entry) && shown != conflictText())
            return;
        set(end == End::Sent ? sentText : QString());
    });
}

// The callbacks may hold the bare bar pointer because the follower is the bar's child and goes
// with it.
void followNotice(adminui::NoticeBar *bar, MutationQueue *queue, const QString &localId, QString queuedText,
                  QString sentText)
{
    followNotice(
        bar, queue, localId, [bar] { return bar->notice(); }, [bar](const QString &text) { bar->setNotice(text); },
        std::move(queuedText), std::move(sentText));
}

QString conflictText()
{
    return u"Not sent yet: someone changed this record on the school service after it was loaded here. Open the "
           u"pending changes in the status bar to keep yours, keep theirs or merge them."_s;
}

QString refusedText(const QueuedMutation &entry)
{
    QString reason = entry.errorMessage.value_or(QString()).trimmed();
    // The sentence adds its own full stop: "Too late." becomes "Too late", and a reason of dots
    // alone ends as "no reason given".
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return u"The school service refused this change: %1. Open the pending changes in the status bar to try it "
           u"again or discard it."_s.arg(reason.isEmpty() ? u"no reason given"_s : reason);
}

} // namespace korvex::queuedoutcome
