/*
 * Shows the sign-in card and passes what is typed to the session store. The form keeps no loading
 * state of its own: the store's change signal runs refresh, which sets the message, the buttons
 * and the spinner from the store's state. Two more notices are kept up separately, one for the
 * connection and one for changes still queued offline. The login is a coroutine that can outlast
 * the screen, so after the wait it looks whether the screen still exists before touching it.
 */
#include "SignInScreen.h"

#include "ShellStyle.h"

#include "data/MutationQueue.h"
#include "data/NetworkMonitor.h"
#include "data/SessionStore.h"
#include "kit/ErrorText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(u"fieldLabel"_s);
    return label;
}

} // namespace

SignInScreen::SignInScreen(SessionStore *session, NetworkMonitor *network, QWidget *parent)
    : QWidget(parent), m_session(session), m_network(network)
{
    setObjectName(u"signInScreen"_s);
    setAttribute(Qt::WA_StyledBackground);
    // On a short window (a laptop's 640 px with a failed attempt and changes waiting both showing)
    // the card scrolls inside the screen rather than making the window taller than the display.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"signInScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its bars were styled before it had its name.
    shellstyle::restyleScrollBars(scroll);
    auto *page = new QWidget(scroll->viewport());
    page->setObjectName(u"signInPage"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    // Centred between stretches rather than by alignment, so that the column asks the card for its
    // height at the card's own width.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // Creates the fields and notices, so it has to run before the connections and refresh calls
    // below, which use them.
    row->addWidget(buildCard(page));
    row->addStretch(1);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll);

    connect(m_session, &SessionStore::changed, this, &SignInScreen::refresh);
    if (MutationQueue *queue = m_session->mutationQueue())
        connect(queue, &MutationQueue::changed, this, &SignInScreen::refreshWaiting);
    // The typed address decides which owner is spoken to directly and whose changes are listed, so
    // the notice is rebuilt with each edit.
    connect(m_email, &QLineEdit::textChanged, this, &SignInScreen::refreshWaiting);
    if (m_network) {
        connect(m_network, &NetworkMonitor::online, this, &SignInScreen::refreshNetwork);
        connect(m_network, &NetworkMonitor::offline, this, &SignInScreen::refreshNetwork);
    }
    // The signals report later changes only; these calls bring the card in line with the state as
    // it is now.
    refresh();
    refreshNetwork();
    refreshWaiting();
}

// Widgets are made first and laid out at the end, and the two orders differ. Creation order gives
// the Tab order, so moving a field's construction changes how the keyboard walks through the card.
QWidget *SignInScreen::buildCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(u"authCard"_s);
    card->setAttribute(Qt::WA_StyledBackground);
    // The width is fixed because fitToText measures the notices for one known inner width.
    card->setFixedWidth(kCardWidth);

    auto *logo = new QSvgWidget(u":/logo-light.svg"_s, card);
    logo->setFixedSize(176, 45);
    auto *heading = new QLabel(u"School Login"_s, card);
    heading->setObjectName(u"authHeading"_s);
    auto *line = new QLabel(u"Sign in with your staff, principal, or director credentials"_s, card);
    line->setObjectName(u"authLine"_s);
    line->setWordWrap(true);

    m_offline = new QLabel(u"<b>Offline:</b> Internet connection is currently unavailable. Existing sessions stored "
                           u"in Keychain will resume automatically once connected."_s,
                           card);
    m_offline->setObjectName(u"authNotice"_s);
    m_offline->setProperty("status", u"waiting"_s);
    m_offline->setTextFormat(Qt::RichText);
    m_offline->setWordWrap(true);
    m_error = new QLabel(card);
    m_error->setObjectName(u"authNotice"_s);
    m_error->setProperty("status", u"bad"_s);
    // Plain text, so that angle brackets in a message are shown as they are and not read as
    // markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_waiting = new QLabel(card);
    m_waiting->setObjectName(u"authNotice"_s);
    m_waiting->setProperty("status", u"waiting"_s);
    m_waiting->setTextFormat(Qt::PlainText); // names and addresses come from the service
    m_waiting->setWordWrap(true);

    m_email = new QLineEdit(card);
    m_email->setObjectName(u"emailField"_s);
    m_email->setPlaceholderText(u"principal@yourschool.edu.ng"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setMinimumHeight(42);
    m_password = new QLineEdit(card);
    m_password->setObjectName(u"passwordField"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(u"••••••••••••"_s);
    m_password->setMinimumHeight(42);
    m_show = new QPushButton(u"Show"_s, card);
    m_show->setObjectName(u"textButton"_s);
    m_show->setCursor(Qt::PointingHandCursor);
    m_show->setFlat(true);
    // Tab reaches it but a click does not take the focus, so the cursor stays in the password
    // field while the text is shown or hidden.
    m_show->setFocusPolicy(Qt::TabFocus);
    connect(m_show, &QPushButton::clicked, this, [this] {
        // The field's echo mode is the only record of whether the password is visible; the
        // button's words are derived from it.
        const bool reveal = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
        m_show->setText(reveal ? u"Hide"_s : u"Show"_s);
    });
    auto *passwordHead = new QHBoxLayout;
    passwordHead->addWidget(fieldLabel(u"Password"_s, card), 1);
    passwordHead->addWidget(m_show);

    m_submit = new QPushButton(u"Sign In to School"_s, card);
    m_submit->setObjectName(u"signInButton"_s);
    m_submit->setProperty("primary", true);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setMinimumHeight(46);
    m_submit->setLayoutDirection(Qt::RightToLeft); // the arrow after the words
    m_demo = new QPushButton(u"Explore Dashboard as School Director (Offline Demo)"_s, card);
    m_demo->setObjectName(u"demoButton"_s);
    m_demo->setCursor(Qt::PointingHandCursor);
    m_demo->setFlat(true);
    // A sign-in that hangs on a slow or stuck network can always be given up.
    m_cancel = new QPushButton(u"Cancel"_s, card);
    m_cancel->setObjectName(u"cancelSignInButton"_s);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setVisible(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_session->cancelLogin();
        // This button is hidden once loading ends, so the focus goes to the password field and is
        // not left on a control about to vanish.
        m_password->setFocus(Qt::OtherFocusReason);
    });
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::submit);
    connect(m_email, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &SignInScreen::submit);
    connect(m_demo, &QPushButton::clicked, this, [this] {
        // The two local texts are emptied before the store's error, so that a refresh set off by
        // clearError already finds them gone.
        m_notice.clear();
        m_unanswered.clear();
        m_session->clearError();
        // The continuation is empty because the outcome reaches the screen through the store's
        // state, not through the task.
        QCoro::connect(m_session->demoLogin(), this, [] {});
    });

    auto *shield = new QLabel(card);
    shield->setObjectName(u"authFootIcon"_s);
    shellstyle::setTintedIcon(shield, u"shield-check"_s, 14);
    auto *footText = new QLabel(u"Encrypted with OS Keyring & Biometric Security"_s, card);
    footText->setObjectName(u"authFoot"_s);
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(shield);
    foot->addWidget(footText);
    foot->addStretch(1);

    auto *layout = new QVBoxLayout(card);
    // The side margins and the card width together leave the inner width fitToText measures for,
    // so they must change together.
    layout->setContentsMargins(kCardSideMargin, 36, kCardSideMargin, 28);
    layout->setSpacing(8);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    layout->addSpacing(12);
    layout->addWidget(m_offline);
    layout->addWidget(m_error);
    layout->addWidget(m_waiting);
    layout->addWidget(fieldLabel(u"Staff Email Address"_s, card));
    layout->addWidget(m_email);
    layout->addSpacing(6);
    layout->addLayout(passwordHead);
    layout->addWidget(m_password);
    layout->addSpacing(14);
    layout->addWidget(m_submit);
    layout->addWidget(m_cancel);
    layout->addWidget(m_demo);
    layout->addSpacing(12);
    layout->addLayout(foot);
    return card;
}

// The connection is read again each time the screen appears. The email field takes the focus only
// while empty, so someone who has already typed an address keeps their place.
void SignInScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshNetwork();
    if (m_email->text().isEmpty())
        m_email->setFocus(Qt::OtherFocusReason);
}

// The notice shares its label with the login error and shows only while there is none. It stays
// until the next sign-in or demo attempt clears it.
void SignInScreen::setNotice(const QString &text)
{
    m_notice = text;
    refresh();
}

void SignInScreen::refresh()
{
    const SessionStore::State &state = m_session->state();
    // An error that is present but empty counts as no failure, so it cannot bring up a blank red
    // box or hide the notice.
    const bool failed = state.error.has_value() && !state.error->isEmpty();
    // An attempt that got no answer is told in the system's words (offline, too slow, sent
    // elsewhere), not the socket's.
    const QString error = failed && !m_unanswered.isEmpty() ? m_unanswered : state.error.value_or(QString());
    m_error->setText(failed ? error : m_notice);
    m_error->setVisible(failed || !m_notice.isEmpty());
    fitToText(m_error);
    // Both ways in are locked while an attempt runs, and Cancel appears in their place as the way
    // out.
    m_submit->setEnabled(!state.isLoading);
    m_demo->setEnabled(!state.isLoading);
    m_submit->setText(state.isLoading ? u"Authenticating..."_s : u"Sign In to School"_s);
    shellstyle::setTintedIcon(m_submit, state.isLoading ? u"loader-circle"_s : u"arrow-right"_s, 18);
    shellstyle::setSpinning(m_submit, state.isLoading);
    m_cancel->setVisible(state.isLoading);
}

namespace {

// The words of the first few changes waiting for this user, one a line.
QString waitingWords(const MutationQueue &queue, const QString &email)
{
    constexpr int kShown = 3;
    QStringList words;
    int more = 0;
    for (const QueuedMutation &m : queue.allMutations()) {
        // Three kinds are passed over: changes with no owner, changes of the queue's present
        // owner, and changes made under another address. The address is compared without regard to
        // case or surrounding spaces.
        if (m.ownerId.isEmpty() || m.ownerId == queue.owner().id ||
            m.ownerEmail.compare(email.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (words.size() < kShown)
            words.append((m.status == MutationQueue::kFailed ? u"· Refused: "_s : u"· "_s) + summaryOf(m.descriptor));
        else
            ++more;
    }
    // With five matching changes the first three are named and the last line reads "and 2 more";
    // with exactly three there is no such line.
    if (more > 0)
        words.append(more == 1 ? u"· and 1 more"_s : u"· and %1 more"_s.arg(more));
    return words.join(u'\n');
}

} // namespace

// Builds the notice afresh from the queue, with one sentence for each owner who has changes
// waiting. No queue or no owners leaves it empty and hidden.
void SignInScreen::refreshWaiting()
{
    const MutationQueue *queue = m_session->mutationQueue();
    const QList<QueueOwner> owners = queue ? queue->waitingOwners() : QList<QueueOwner>();
    QStringList lines;
    const QString typed = m_email->text().trimmed();
    for (const QueueOwner &o : owners) {
        const int n = queue->waitingCountFor(o.email);
        // Both parts go in with a single arg call, so a name that happens to contain %2 is not
        // filled with the address.
        const QString who = o.name.isEmpty() ? o.email : u"%1 (%2)"_s.arg(o.name, o.email);
        // An empty field matches nobody, so until an address is typed each owner gets the general
        // wording.
        if (!typed.isEmpty() && typed.compare(o.email, Qt::CaseInsensitive) == 0) {
            // In the plural the count is put in before the name: digits cannot contain a place
            // marker, while a name filled in first might.
            lines.append(n == 1 ? u"1 change made offline by %1 is waiting on this computer and will be sent after you sign in."_s.arg(who)
                                : u"%1 changes made offline by %2 are waiting on this computer and will be sent after you sign in."_s.arg(n).arg(who));
            // The one who made them reads which changes they are; nobody else's are named.
            lines.append(waitingWords(*queue, o.email));
        } else
            lines.append(n == 1 ? u"1 change made offline by %1 is waiting on this computer until they sign in again."_s.arg(who)
                                : u"%1 changes made offline by %2 are waiting on this computer until they sign in again."_s.arg(n).arg(who));
    }
    m_waiting->setText(lines.join(u'\n'));
    m_waiting->setVisible(!lines.isEmpty());
    fitToText(m_waiting);
}

void SignInScreen::fitToText(QLabel *label)
{
    // The card does not grow a wrapped label by itself: it gets the height its text needs at the
    // card's inner width.
    label->setMinimumHeight(0); // the text's own height, not the one set before
    // An empty label keeps the minimum of 0 set above, so it asks for no extra height.
    if (label->text().isEmpty())
        return;
    // The label's height for a width counts its padding and border (the style's contents margins).
    const int height = label->heightForWidth(kCardInnerWidth);
    // A negative result means the height does not depend on the width, and then the label's own
    // size is left to decide.
    if (height > 0)
        label->setMinimumHeight(height);
}

// Without a network monitor nothing is known about the connection, and the notice stays hidden.
void SignInScreen::refreshNetwork()
{
    m_offline->setVisible(m_network && !m_network->isOnline());
}

// Both fields are required: an empty one takes the focus instead of the form being sent.
bool SignInScreen::requireFilled(QLineEdit *field)
{
    // The email is trimmed before the test and the password is not: three spaces are an empty
    // email but a filled password, since spaces may belong to a password.
    const bool filled = !(field == m_email ? field->text().trimmed() : field->text()).isEmpty();
    // The mark is set and cleared here alone, so a field marked invalid keeps it until the next
    // attempt to submit, not until the next key.
    shellstyle::setStyleProperty(field, "invalid", !filled);
    if (!filled)
        field->setFocus(Qt::OtherFocusReason);
    return filled;
}

void SignInScreen::submit()
{
    // The disabled button does not stop Enter in the fields, which comes here directly; this keeps
    // a second login from starting beside the first.
    if (m_session->state().isLoading)
        return;
    // The check stops at the first empty field. With both empty, only the email is marked and
    // focused, and the password is looked at on the next attempt.
    if (!requireFilled(m_email) || !requireFilled(m_password))
        return;
    m_notice.clear();
    m_unanswered.clear();
    m_session->clearError();
    QCoro::connect(signIn(m_email->text().trimmed(), m_password->text()), this, [] {});
}

// The arguments are taken by value because the coroutine goes on after submit has returned;
// references to the caller's temporary strings would be dangling by then.
QCoro::Task<void> SignInScreen::signIn(QString email, QString password)
{
    QPointer<SignInScreen> self(this);
    QPointer<SessionStore> session(m_session);
    const LoginResult result = co_await session->login(email, password);
    // Success needs nothing more here, as the store's own state carries the signed-in user.
    if (result)
        co_return;
    qWarning().noquote() << "Login attempt failed:" << result.error().message;
    // Only a failure to get an answer is reworded; a refusal keeps the store's message. The
    // refresh is called by hand because the store may have announced the error before m_unanswered
    // was set.
    if (self && result.error().isNetworkFailure()) {
        m_unanswered = errorText(result.error(), {});
        refresh();
    }
}

} // namespace korvex
