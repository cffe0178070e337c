#pragma once

#include <QFrame>
#include <QHash>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class MutationQueue;
class SchoolStore;
class ShellSync;
struct QueuedMutation;

// "Changes made offline": every entry of the offline mutation queue, oldest first, following the queue
// live. Rejected entries can be tried again or discarded; "Sync now" pushes the waiting ones.
class PendingChangesPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    // Its height until whoever places it says how much room the window leaves it.
    static constexpr int kMaxHeight = 360;

    PendingChangesPanel(MutationQueue *queue, SchoolStore *school, ShellSync *sync, QWidget *parent);

    QPushButton *syncNowButton() const { return m_syncNow; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *emptyLabel() const { return m_empty; }
    // The rows in order, as of the last time the panel was open or changed while open; each carries
    // "localId".
    QList<QFrame *> rows() const { return m_rows; }
    // The most height the window leaves it: it grows to show as many rows as fit, then scrolls.
    void setRoom(int height);
    int room() const { return m_room; }

Q_SIGNALS:
    // Its height followed the rows; whoever anchors it places it again.
    void resized();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void fitHeight();
    void refreshSyncNow();
    QFrame *makeRow(const QueuedMutation &mutation);

    MutationQueue *m_queue;
    SchoolStore *m_school;
    ShellSync *m_sync;
    QPushButton *m_syncNow;
    QPushButton *m_close;
    QLabel *m_empty;
    QVBoxLayout *m_list;
    QList<QFrame *> m_rows;
    int m_room = kMaxHeight;
    bool m_stale = false; // the queue changed while the panel was closed
    // Merge answers given in conflict views, by entry and row: a rebuild of the rows keeps them.
    QHash<QString, QHash<QString, bool>> m_answers;
};

} // namespace korvex
