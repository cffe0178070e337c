/*
 * Collects the sign-in details that come back when queued creates are replayed, and holds them
 * until a screen takes them. The queue's replayAnswered signal drives onReplay(), which lets
 * fromReplay() pick out the answers that matter, then stores a batch and announces it. waiting(),
 * waitingCount() and noticeText() only look; take() and offer() also remove what they return or
 * show. All of these see just the batches of the queue's current owner, while clear() drops
 * everyone's. Screens reach the one object of a queue through attach() or of().
 */
#include "PendingCredentials.h"

#include "kit/CredentialsDialog.h"

#include "data/Json.h"
#include "data/MutationQueue.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Empty when the entry has no payload.
QString payloadText(const QueuedMutation &entry, const QString &key)
{
    return entry.descriptor.payload ? json::toText(json::member(*entry.descriptor.payload, key)).trimmed() : QString();
}

} // namespace

PendingCredentials::PendingCredentials(MutationQueue *queue) : QObject(queue), m_queue(queue)
{
    // of() finds the object by this name, so the two strings must stay the same; otherwise
    // attach() would create a second collector and each answer would be stored twice.
    setObjectName(u"pendingCredentials"_s);
    connect(queue, &MutationQueue::replayAnswered, this, &PendingCredentials::onReplay);
}

PendingCredentials *PendingCredentials::attach(MutationQueue *queue)
{
    if (!queue)
        return nullptr;
    if (PendingCredentials *existing = of(queue))
        return existing;
    return new PendingCredentials(queue);
}

PendingCredentials *PendingCredentials::of(const MutationQueue *queue)
{
    return queue ? queue->findChild<PendingCredentials *>(u"pendingCredentials"_s, Qt::FindDirectChildrenOnly)
                 : nullptr;
}

// Gives nullopt for anything but a POST to one of the four create paths, and for an answer that
// yields no credentials. Paths must match exactly; the method may be in either case.
std::optional<PendingCredentials::Batch> PendingCredentials::fromReplay(const QueuedMutation &entry,
                                                                        const ApiResponse &response)
{
    const MutationDescriptor &d = entry.descriptor;
    if (d.method.compare(u"POST"_s, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    Batch batch;
    batch.ownerId = entry.ownerId;
    CredentialFallback fallback;
    if (d.path == u"/student/create"_s) {
        batch.feature = u"students"_s;
        batch.loginLabel = u"Reg. number"_s;
        fallback = {payloadText(entry, u"firstName"_s) + u' ' + payloadText(entry, u"lastName"_s),
                    payloadText(entry, u"registrationNumber"_s)};
    } else if (d.path == u"/student/bulk-create"_s) {
        batch.feature = u"students"_s;
        batch.loginLabel = u"Reg. number"_s;
    } else if (d.path == u"/staff/bulk-create"_s) {
        batch.feature = u"staff"_s;
        batch.loginLabel = u"Email / staff ID"_s;
    } else if (d.path == u"/staff/create"_s) {
        batch.feature = u"staff"_s;
        batch.loginLabel = u"Email / staff ID"_s;
        const QString email = payloadText(entry, u"email"_s);
        // The email is preferred as the login, with the staff ID standing in when it is blank.
        fallback = {payloadText(entry, u"firstName"_s) + u' ' + payloadText(entry, u"surname"_s),
                    email.isEmpty() ? payloadText(entry, u"staffId"_s) : email};
    } else {
        return std::nullopt;
    }
    // Joining with a space leaves one over when a part is missing: "Ada" without a last name is
    // "Ada " until trimmed, and two missing parts become empty.
    fallback.name = fallback.name.trimmed();
    batch.credentials = extractCredentials(response.data, fallback);
    if (batch.credentials.isEmpty())
        return std::nullopt;
    return batch;
}

void PendingCredentials::onReplay(const QueuedMutation &entry, const ApiResponse &response)
{
    std::optional<Batch> batch = fromReplay(entry, response);
    if (!batch)
        return;
    // An entry saved before writes had owners belongs to whoever replayed it: the queue's owner now.
    if (batch->ownerId.isEmpty() && m_queue)
        batch->ownerId = m_queue->owner().id;
    // Copied first, because the batch is moved from on the next line. Both signals follow the
    // append, so a slot may call take() straight away.
    const QString feature = batch->feature;
    m_batches.append(std::move(*batch));
    Q_EMIT arrived(feature);
    Q_EMIT changed();
}

bool PendingCredentials::isForCurrentUser(const Batch &batch) const
{
    // With nobody signed in the owner id is empty and nothing matches, not even a batch whose own
    // owner is empty. Another user's batches stay stored and show again when that user is back.
    return m_queue && !m_queue->owner().id.isEmpty() && batch.ownerId == m_queue->owner().id;
}

QList<PendingCredentials::Batch> PendingCredentials::waiting(const QString &feature) const
{
    QList<Batch> out;
    for (const Batch &b : m_batches) {
        if (isForCurrentUser(b) && (feature.isEmpty() || b.feature == feature))
            out.append(b);
    }
    return out;
}

// Counts people, not batches: a bulk answer with 3 and a single one make 4.
int PendingCredentials::waitingCount(const QString &feature) const
{
    int n = 0;
    for (const Batch &b : waiting(feature))
        n += int(b.credentials.size());
    return n;
}

QString PendingCredentials::noticeText(const QString &feature) const
{
    const int n = waitingCount(feature);
    if (n == 0)
        return {};
    return u"Sign-in details for %1 %2 added while offline are ready. They are shown once: hand them over "
           "privately."_s.arg(n)
               .arg(n == 1 ? u"person"_s : u"people"_s);
}

QList<PendingCredentials::Batch> PendingCredentials::take(const QString &feature)
{
    QList<Batch> out;
    // erase() returns the next position, so the iterator is advanced by hand only past batches
    // that stay.
    for (auto it = m_batches.begin(); it != m_batches.end();) {
        if (isForCurrentUser(*it) && (feature.isEmpty() || it->feature == feature)) {
            out.append(std::move(*it));
            it = m_batches.erase(it);
        } else {
            ++it;
        }
    }
    // Emitted after the loop, since a slot that changed m_batches during it would invalidate the
    // iterator.
    if (!out.isEmpty())
        Q_EMIT changed();
    return out;
}

bool PendingCredentials::offer(CredentialsDialog *dialog, const QString &feature)
{
    // Checked before take(), which removes the batches: without a dialog they must stay waiting.
    if (!dialog)
        return false;
    const QList<Batch> batches = take(feature);
    QList<SignInCredential> all;
    for (const Batch &b : batches)
        all.append(b.credentials);
    if (all.isEmpty())
        return false;
    // Credentials were found, so there is at least one batch for first() to read.
    dialog->setLoginLabel(batches.first().loginLabel);
    dialog->setCredentials(all);
    dialog->open();
    return true;
}

void PendingCredentials::clear()
{
    if (m_batches.isEmpty())
        return;
    m_batches.clear();
    Q_EMIT changed();
}

} // namespace korvex
