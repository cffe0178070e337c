#pragma once

#include <QString>

#include <functional>

class QObject;

namespace korvex {

class MutationQueue;
namespace adminui {
class NoticeBar;
}
struct QueuedMutation;

// Follows one write kept on this computer until it ends: the service took it at replay, refused it,
// or the user discarded it in the pending changes. A screen that said "saved on this computer" uses
// it to turn that notice into what became of the write, so the notice never outlives its truth.
namespace queuedoutcome {

// Conflict: held unsent because the record changed on the service since it was loaded; like a
// refusal it stays in the queue until the user decides, so it is followed on.
enum class End { Sent, Refused, Discarded, Conflict };
using Done = std::function<void(End end, const QueuedMutation &entry)>;

// done runs at most once, and never after owner is gone.
void follow(QObject *owner, MutationQueue *queue, const QString &localId, Done done);

// "The school service refused this change: <reason>. Open the pending changes in the status bar to
// try it again or discard it."
// The notice of a write held as a conflict at replay.
QString conflictText();
QString refusedText(const QueuedMutation &entry);

// The usual use: a notice that said the write was kept (queuedText) becomes sentText once the
// service took it, goes when the write was discarded, and gives the refusal with its reason. A
// notice that has moved on to another write is left alone, except by a refusal, which always shows.
void followNotice(QObject *owner, MutationQueue *queue, const QString &localId, std::function<QString()> current,
                  std::function<void(const QString &)> set, QString queuedText, QString sentText);

// The same for the kit's notice bar, which owns the following.
void followNotice(adminui::NoticeBar *bar, MutationQueue *queue, const QString &localId, QString queuedText,
                  QString sentText);

} // namespace queuedoutcome

} // namespace korvex
