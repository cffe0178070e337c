#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace korvex {

struct TabChange;

// What a screen that holds work not yet saved (typed marks, a marked register, edited periods)
// implements, so that the work is not thrown away without a word. The workspace asks the screen
// shown in the content area before it is replaced by another screen, before its tab closes, before
// sign-out and before the window closes; while it has unsaved work the user chooses between
// staying and leaving without saving.
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;

    // Work that would be lost if the screen went away now. Work handed to the mutation queue, sent
    // or kept on this computer, counts as saved.
    virtual bool hasUnsavedWork() const = 0;
    // A plain sentence naming that work, shown in the question ("The marks typed on the Mathematics
    // sheet have not been saved.").
    virtual QString unsavedWorkSummary() const = 0;
    // The user chose to leave without saving: the screen forgets the work, and any copy of it it
    // would keep for a later visit.
    virtual void discardUnsavedWork() = 0;
    // The screen stays in the content area while the tabs change (the next active tab is served by
    // this screen too): whether its unsaved work survives the change. Most screens keep it.
    virtual bool keepsUnsavedWork(const TabChange &change) const
    {
        (void)change;
        return true;
    }

    // Whether the question may offer to save first: the screen saves the way its own save button
    // does, through the mutation queue, so a save kept on this computer counts.
    virtual bool canSaveUnsavedWork() const { return false; }
    // Saves the work; true once it was sent or kept on this computer, false when the screen or the
    // service refused it (the screen then says why, as after its own save button).
    virtual QCoro::Task<bool> saveUnsavedWork();

    // A draft this screen kept on this computer (a key of KeptDraft) is to be shown again: the screen
    // opens its class, day or sheet, where the kept work comes back. False when it is not the
    // screen's.
    virtual bool openKeptDraft(const QString &key)
    {
        (void)key;
        return false;
    }

    // The guard a screen implements, or null.
    static LeaveGuard *of(QWidget *screen);
};

} // namespace korvex
