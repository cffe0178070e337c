#include "PendingChangesPanel.h"

#include "ConflictView.h"
#include "ShellStyle.h"
#include "ShellSync.h"
#include "StatusTexts.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

PendingChangesPanel::PendingChangesPanel(MutationQueue *queue, SchoolStore *school, ShellSync *sync, QWidget *parent)
    : QFrame(parent), m_queue(queue), m_school(school), m_sync(sync), m_syncNow(new QPushButton(u"Sync now"_s, this)),
      m_close(new QPushButton(this)),
      m_empty(new QLabel(u"Nothing waiting. Everything you changed is saved on the server."_s, this))
{
    setObjectName(u"pendingPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);

    auto *title = new QLabel(u"Changes made offline"_s, this);
    title->setObjectName(u"pendingTitle"_s);
    m_syncNow->setObjectName(u"pendingSyncNow"_s);
    m_syncNow->setProperty("primary", true);
    m_syncNow->setCursor(Qt::PointingHandCursor);
    m_close->setObjectName(u"pendingClose"_s);
    m_close->setToolTip(u"Close"_s);
    m_close->setFixedSize(28, 28);
    shellstyle::setTintedIcon(m_close, u"x"_s, 14);
    auto *header = new QWidget(this);
    header->setObjectName(u"pendingHeader"_s);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 12, 12);
    headerLayout->addWidget(title, 1);
    headerLayout->addWidget(m_syncNow);
    headerLayout->addWidget(m_close);

    m_empty->setObjectName(u"pendingEmpty"_s);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    auto *content = new QWidget;
    content->setObjectName(u"pendingList"_s);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(12, 8, 12, 12);
    m_list->setSpacing(8);
    m_list->addWidget(m_empty);
    m_list->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"pendingScroll"_s);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shellstyle::restyleScrollBars(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);

    connect(m_syncNow, &QPushButton::clicked, this, [this] {
        if (m_sync)
            m_sync->startPush();
    });
    // A closed panel only notes that the queue changed and catches up when it opens: a replay of
    // many writes changes the queue often, and rebuilding every row each time would slow it down.
    connect(m_queue, &MutationQueue::changed, this, [this] {
        if (isVisible()) {
            rebuild();
        } else {
            m_stale = true;
            refreshSyncNow();
        }
    });
    if (m_school)
        connect(m_school, &SchoolStore::changed, this, &PendingChangesPanel::refreshSyncNow);
    // The panel starts closed: its rows are built when it first opens.
    m_stale = true;
    refreshSyncNow();
}

QFrame *PendingChangesPanel::makeRow(const QueuedMutation &mutation)
{
    const MutationDescriptor &d = mutation.descriptor;
    // Built inside the list it stands in, so the style sheet is worked out for it once.
    auto *row = new QFrame(m_list->parentWidget());
    row->setObjectName(u"pendingRow"_s);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setProperty("localId", mutation.localId);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(3);

    auto *top = new QHBoxLayout;
    // Every text of a row comes from the queue entry, the refusal from the service: plain text only.
    auto *title = new QLabel(row);
    title->setTextFormat(Qt::PlainText);
    // The words the screen gave the write; a person never has to read a request path.
    title->setText(summaryOf(d));
    title->setWordWrap(true);
    title->setObjectName(u"pendingRowTitle"_s);
    const auto [word, tone] = statustext::entryStatus(mutation.status);
    auto *status = new QLabel(word, row);
    status->setObjectName(u"pendingRowStatus"_s);
    status->setProperty("status", tone);
    top->addWidget(title, 1);
    top->addWidget(status);
    layout->addLayout(top);

    auto *detail = new QLabel(row);
    detail->setTextFormat(Qt::PlainText);
    detail->setText(statustext::entryTitle(d.operation, areaOf(d)) + u" · "_s +
                    statustext::entryWhen(mutation.createdAt));
    detail->setObjectName(u"pendingRowDetail"_s);
    detail->setWordWrap(true);
    layout->addWidget(detail);

    if (mutation.errorMessage && !mutation.errorMessage->isEmpty()) {
        auto *error = new QLabel(row);
        error->setTextFormat(Qt::PlainText);
        error->setText(*mutation.errorMessage);
        error->setObjectName(u"pendingRowError"_s);
        error->setWordWrap(true);
        layout->addWidget(error);
    }
    if (mutation.status == MutationQueue::kConflict && mutation.conflict && d.basedOn) {
        const QString id = mutation.localId;
        auto *view = new ConflictView(
            mutation, m_queue, &m_answers[id],
            [this, id](bool sent) {
                m_answers.remove(id);
                // The user's word is to send: it goes now when it can.
                if (sent && m_sync && !(m_school && m_school->isOfflineMode()))
                    m_sync->startPush();
            },
            row);
        layout->addWidget(view);
    }
    if (mutation.status == MutationQueue::kFailed) {
        auto *actions = new QHBoxLayout;
        auto *retry = new QPushButton(u" Try again"_s, row);
        retry->setObjectName(u"pendingRetry"_s);
        shellstyle::setTintedIcon(retry, u"rotate-cw"_s, 14);
        auto *discard = new QPushButton(u" Discard"_s, row);
        discard->setObjectName(u"pendingDiscard"_s);
        shellstyle::setTintedIcon(discard, u"trash-2"_s, 14);
        for (QPushButton *b : {retry, discard})
            b->setCursor(Qt::PointingHandCursor);
        const QString id = mutation.localId;
        connect(retry, &QPushButton::clicked, m_queue, [this, id] { m_queue->retryMutation(id); });
        connect(discard, &QPushButton::clicked, m_queue, [this, id] { m_queue->removeMutation(id); });
        actions->addWidget(retry);
        actions->addWidget(discard);
        actions->addStretch(1);
        layout->addLayout(actions);
    }
    return row;
}

void PendingChangesPanel::rebuild()
{
    m_stale = false;
    // Later, not now: a row's own button may be what changed the queue.
    for (QFrame *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<QueuedMutation> &mutations = m_queue->mutations();
    for (const QueuedMutation &mutation : mutations) {
        QFrame *row = makeRow(mutation);
        m_list->insertWidget(m_list->count() - 1, row);
        // Shown now, not at the next event round: a row added while the panel is open would otherwise
        // still be hidden when the height is measured below, and the panel would shrink to its header.
        row->show();
        m_rows.append(row);
    }
    m_empty->setVisible(mutations.isEmpty());
    refreshSyncNow();
    fitHeight();
}

void PendingChangesPanel::setRoom(int height)
{
    height = qMax(120, height);
    if (height == m_room)
        return;
    m_room = height;
    if (isVisible())
        fitHeight();
}

// As tall as the rows need at the panel's width (wrapped error texts included), up to the room the
// window leaves; beyond it the list scrolls.
void PendingChangesPanel::fitHeight()
{
    QWidget *content = m_list->parentWidget();
    m_list->invalidate();
    m_list->activate();
    // Measured as wide as the list is once its scroll bar shows: texts wrapped at that width are the
    // tallest they get, so rows that fit never bring the scroll bar in by wrapping under it.
    const auto *scroll = findChild<QScrollArea *>(u"pendingScroll"_s);
    const int width = kWidth - 2 * frameWidth() - scroll->verticalScrollBar()->sizeHint().width();
    const int listHeight = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int wanted = findChild<QWidget *>(u"pendingHeader"_s)->sizeHint().height() + listHeight + 2;
    setFixedHeight(qMin(m_room, wanted));
    Q_EMIT resized();
}

void PendingChangesPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_stale)
        rebuild(); // fits the height too
    else
        fitHeight();
}

void PendingChangesPanel::refreshSyncNow()
{
    const int waiting = int(m_queue->mutations().size()) - statustext::rejectedCount(m_queue->mutations());
    const bool offline = m_school && m_school->isOfflineMode();
    m_syncNow->setEnabled(!offline && !m_queue->isSyncing() && waiting > 0);
}

} // namespace korvex
