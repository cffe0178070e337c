/*
 * Asks what to do with kept drafts and hands the choice to a callback. ask() builds the dialog on
 * first use, refills its rows and stores the callback; the buttons and the dialog's own closing
 * all end in finish(), which clears the callback before running it, so one question gets at most
 * one answer. No draft is removed or opened here; carrying out the choice is left to the callback.
 */
#include "KeptDraftsQuestion.h"

#include "kit/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

KeptDraftsQuestion::KeptDraftsQuestion(QWidget *owner) : QObject(owner), m_owner(owner)
{
}

void KeptDraftsQuestion::build()
{
    m_modal = new Modal(m_owner, kTitle);
    m_modal->setObjectName(u"keptDraftsQuestion"_s);
    m_modal->setHeaderIcon(u"triangle-alert"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(10);
    m_intro = new QLabel(body);
    m_intro->setObjectName(u"keptDraftsMessage"_s);
    m_intro->setTextFormat(Qt::PlainText);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);
    m_list = new QWidget(body);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    layout->addWidget(m_list);
    m_modal->setBody(body);
    m_discard = m_modal->addFooterButton(kDiscard, u"danger"_s);
    m_discard->setObjectName(u"discardDrafts"_s);
    m_keep = m_modal->addFooterButton(kKeep, u"primary"_s);
    m_keep->setObjectName(u"keepDrafts"_s);
    for (QPushButton *b : {m_keep, m_discard})
        b->setAutoDefault(true);
    connect(m_keep, &QPushButton::clicked, this, [this] { finish(Choice::Keep); });
    connect(m_discard, &QPushButton::clicked, this, [this] { finish(Choice::Discard); });
    // finish() closes the modal too, but by then it has emptied m_answer; an answer still waiting
    // here means the dialog was closed without a button.
    connect(m_modal, &Modal::closed, this, [this] {
        if (m_answer)
            finish(Choice::Stay);
    });
}

bool KeptDraftsQuestion::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

QStringList KeptDraftsQuestion::listedWords() const
{
    QStringList out;
    for (const QLabel *l : m_words)
        out.append(l->text());
    return out;
}

void KeptDraftsQuestion::ask(const QList<KeptDraft> &drafts, const QString &going,
                             std::function<void(Choice, const KeptDraft &)> answer)
{
    if (!m_modal)
        build();
    // Asked again while open, the earlier callback is dropped without being called.
    m_answer = std::move(answer);
    // The rows of an earlier question go; each draft gets its own line and button.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // A row's own "Open" click may have led here through the callback, so the button and the
        // draft its handler holds must outlive this call.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_openButtons.clear();
    m_words.clear();
    for (const KeptDraft &draft : drafts) {
        auto *row = new QWidget(m_list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *words = new QLabel(draft.words, row);
        words->setObjectName(u"keptDraftWords"_s);
        // The words carry names from the service (a class, a subject).
        words->setTextFormat(Qt::PlainText);
        words->setWordWrap(true);
        line->addWidget(words, 1);
        auto *open = new QPushButton(kOpen, row);
        open->setObjectName(u"openKeptDraft"_s);
        // The buttons all read "Open"; the accessible name tells a screen reader which draft each
        // one opens.
        open->setAccessibleName(kOpen + u' ' + draft.words);
        open->setAutoDefault(true);
        line->addWidget(open);
        // The draft is captured by value, since the caller's list may be gone when the button is
        // pressed.
        connect(open, &QPushButton::clicked, this, [this, draft] { finish(Choice::Open, draft); });
        m_rows->addWidget(row);
        m_openButtons.append(open);
        m_words.append(words);
    }
    // With going "quit", one draft reads "Before you quit, open it to save it" and several read
    // "open one to save it".
    m_intro->setText(drafts.size() == 1
                         ? u"This work was set aside and has not been saved. Before you %1, open it to save it, keep "
                           "it on this computer for later, or discard it."_s.arg(going)
                         : u"This work was set aside and has not been saved. Before you %1, open one to save it, keep "
                           "them on this computer for later, or discard them."_s.arg(going));
    m_modal->open();
    m_keep->setFocus(Qt::PopupFocusReason);
}

void KeptDraftsQuestion::finish(Choice choice, const KeptDraft &draft)
{
    // Taken out first: closing the modal would otherwise let the closed handler answer Stay. The
    // callback runs last, when the question is closed and ask() may be called again.
    std::function<void(Choice, const KeptDraft &)> answer = std::exchange(m_answer, {});
    if (m_modal && m_modal->isOpen())
        m_modal->close();
    if (answer)
        answer(choice, draft);
}

} // namespace korvex
