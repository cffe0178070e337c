/*
 * Decides whether sign-out may go ahead: request() counts the queue's entries and either emits
 * confirmed() at once or opens a dialog whose "Sign out" button emits it. The dialog is built on
 * first need and kept, so later questions only renew its text. Connect to confirmed() before
 * calling request(), because with nothing queued the signal is emitted inside that call.
 */
#include "SignOutConfirmation.h"

#include "data/MutationQueue.h"
#include "kit/Modal.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

SignOutConfirmation::SignOutConfirmation(MutationQueue *queue, QWidget *owner)
    : QObject(owner), m_queue(queue), m_owner(owner)
{
}

// Number and pronoun follow the count: 1 gives "1 change ... has ... discards it", 3 gives "3
// changes ... have ... discards them".
QString SignOutConfirmation::message(int count)
{
    const QString changes = count == 1 ? u"1 change made on this computer has"_s
                                       : QString::number(count) + u" changes made on this computer have"_s;
    return changes + u" not reached the service yet. Signing out now discards "_s + (count == 1 ? u"it"_s : u"them"_s) +
           u" for good."_s;
}

void SignOutConfirmation::build()
{
    m_modal = new Modal(m_owner, u"Sign out and discard changes?"_s);
    m_modal->setHeaderIcon(u"triangle-alert"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    // The modal's body has no inset of its own; the text keeps the same distance as the title.
    layout->setContentsMargins(24, 18, 24, 18);
    auto *text = new QLabel(body);
    text->setObjectName(u"signOutMessage"_s);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_modal->setBody(body);
    m_cancel = m_modal->addFooterButton(u"Cancel"_s);
    m_confirm = m_modal->addFooterButton(u"Sign out"_s, u"danger"_s);
    connect(m_cancel, &QPushButton::clicked, m_modal, &Modal::close);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        m_modal->close();
        Q_EMIT confirmed();
    });
}

void SignOutConfirmation::request()
{
    // A null queue counts as empty.
    const int count = m_queue ? int(m_queue->mutations().size()) : 0;
    if (count == 0) {
        Q_EMIT confirmed();
        return;
    }
    if (!m_modal)
        build();
    // Looked up by the object name set in build(); the two strings must stay equal.
    m_modal->body()->findChild<QLabel *>(u"signOutMessage"_s)->setText(message(count));
    m_modal->open();
}

} // namespace korvex
