/*
 * Shows the state of the update manager as a settings page: a header with the check button, a
 * status card and fixed information cards. The constructor builds the widgets once, and from then
 * on showState() alone rewrites the changing ones from a snapshot of the manager's state. A click
 * on a button starts a coroutine on the manager and ignores its result; progress and failure come
 * back through the manager's changed signal, which runs showState() again. Two remembered statuses
 * let the page tell a failed check from a failed download, and a timer turns the icon of the check
 * button while a check runs.
 */
#include "UpdatesSection.h"
#include "SettingsSupport.h"

#include "data/UpdateManager.h"
#include "kit/Card.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "shell/Pulse.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

using settings::styled;
using settings::textOf;

namespace {

using Status = UpdateManager::Status;

QLabel *wrapped(const QString &text, const char *property, QWidget *parent)
{
    auto *label = styled(new QLabel(text, parent), property);
    label->setWordWrap(true);
    return label;
}

// Style-sheet rules that select on a dynamic property are matched when a widget is polished. After
// "badge" or "tone" changes on a widget already on screen, it must be unpolished and polished
// again, or it keeps the look of the old value.
void restyle(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

} // namespace

// The order matters: showState() writes to the labels, buttons, pulse and spinner timer without
// null checks, so it may run only after the three builders and the creation of m_spinner. Calling
// it here fills the page at once instead of waiting for the first change. With no manager the page
// still appears, showing a default State.
UpdatesSection::UpdatesSection(UpdateManager *updates, QWidget *parent) : QWidget(parent), m_updates(updates)
{
    setObjectName(u"updatesSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildHeader());
    layout->addWidget(buildStatusCard());
    layout->addWidget(buildStaticCards());
    layout->addStretch();
    m_spinner = new QTimer(this);
    m_spinner->setInterval(90);
    connect(m_spinner, &QTimer::timeout, this, &UpdatesSection::turnSpinner);
    if (m_updates)
        connect(m_updates, &UpdateManager::changed, this, &UpdatesSection::showState);
    showState();
}

// Prefers the version set on the application object and falls back to the one compiled in through
// KORVEX_VERSION when none was set. An application version of "2.1.0" gives "v2.1.0".
QString UpdatesSection::runningVersionText()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(KORVEX_VERSION);
    return u"v"_s + version;
}

QWidget *UpdatesSection::buildHeader()
{
    auto *card = new Card(this);
    auto *row = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(styled(new QLabel(u"Application Updates"_s, card), "cardTitle"));
    auto *badge = new QLabel(u"Auto-Update Enabled"_s, card);
    badge->setProperty("badge", u"good"_s);
    titleRow->addWidget(badge);
    titleRow->addStretch();
    titles->addLayout(titleRow);
    titles->addWidget(wrapped(u"Keep this desktop application current: new releases are checked at start-up, "
                              u"verified and installed in place."_s,
                              "cardMuted", card));
    row->addLayout(titles, 1);
    // This click and the Retry button both lead to check(). The label, icon and enabled state
    // given here are rewritten by every showState().
    m_check = new QPushButton(icon(u"refresh-cw"_s, Qt::white), u"Check for Updates Now"_s, card);
    m_check->setObjectName(u"checkForUpdates"_s);
    m_check->setProperty("primary", true);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    connect(m_check, &QPushButton::clicked, this, &UpdatesSection::check);
    return card;
}

QWidget *UpdatesSection::buildStatusCard()
{
    auto *card = new Card(this);
    card->setObjectName(u"updateStatusCard"_s);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(styled(new QLabel(u"Korvex Desktop Client"_s, card), "cardTitle"));
    // The version is read once, when the card is built; showState() does not touch this label,
    // since the running program keeps its version until it is restarted.
    m_version = new QLabel(runningVersionText(), card);
    m_version->setObjectName(u"runningVersion"_s);
    m_version->setProperty("badge", u"neutral"_s);
    nameRow->addWidget(m_version);
    nameRow->addStretch();
    texts->addLayout(nameRow);
    m_lastChecked = styled(new QLabel(card), "cardMuted");
    m_lastChecked->setObjectName(u"lastChecked"_s);
    texts->addWidget(m_lastChecked);
    top->addLayout(texts, 1);
    m_pill = new QLabel(card);
    m_pill->setObjectName(u"updatePill"_s);
    top->addWidget(m_pill, 0, Qt::AlignTop);
    m_pillPulse = new Pulse(m_pill);
    card->contentLayout()->addLayout(top);

    m_status = plainLabel({}, card);
    m_status->setObjectName(u"updateStatusText"_s);
    m_status->setWordWrap(true);
    card->addWidget(m_status);
    m_progress = new QProgressBar(card);
    m_progress->setObjectName(u"updateProgress"_s);
    // The range matches the percentage that showState() passes in. QProgressBar ignores a value
    // outside its range and keeps the previous one.
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    card->addWidget(m_progress);
    m_notes = plainLabel({}, card);
    m_notes->setObjectName(u"updateNotes"_s);
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(m_notes);
    auto *buttons = new QHBoxLayout;
    // Created without a label because the same button serves two steps; showState() gives it the
    // text for the current one, or hides it.
    m_install = new QPushButton(card);
    m_install->setObjectName(u"installUpdate"_s);
    m_install->setProperty("primary", true);
    m_retry = new QPushButton(u"Retry"_s, card);
    m_retry->setObjectName(u"retryUpdateCheck"_s);
    m_retry->setProperty("secondary", true);
    buttons->addWidget(m_install);
    buttons->addWidget(m_retry);
    buttons->addStretch();
    card->contentLayout()->addLayout(buttons);
    connect(m_install, &QPushButton::clicked, this, &UpdatesSection::install);
    connect(m_retry, &QPushButton::clicked, this, &UpdatesSection::check);
    return card;
}

QWidget *UpdatesSection::buildStaticCards()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    struct Info {
        QString title, value, detail, line;
    };
    const QList<Info> infos = {
        {u"Release Channel"_s, u"Production (Stable)"_s, {}, u"Releases published on the project's release service"_s},
        {u"Architecture"_s, u"Multi-Platform Desktop"_s, u"macOS (ARM/x64), Windows, Linux"_s,
         u"Built with the native Qt desktop framework"_s},
        {u"Update Mechanism"_s, u"In-Place Delta Installer"_s, {}, u"Signed packages verified before install"_s},
    };
    for (int i = 0; i < infos.size(); ++i) {
        auto *card = new Card(box);
        card->setObjectName(u"updateInfoCard"_s);
        card->addWidget(wrapped(infos.at(i).title, "cardMuted", card));
        card->addWidget(wrapped(infos.at(i).value, "cardFigure", card));
        // Of the three entries only "Architecture" has a detail text; the others skip the label so
        // that no empty line is left between value and footnote.
        if (!infos.at(i).detail.isEmpty()) {
            auto *detail = new QLabel(infos.at(i).detail, card);
            detail->setWordWrap(true);
            card->addWidget(detail);
        }
        card->addWidget(wrapped(infos.at(i).line, "cardMuted", card));
        // Cards in one grid row get the same height. The stretch takes up the spare room at the
        // bottom, so the texts of a shorter card stay at the top.
        card->contentLayout()->addStretch();
        grid->addWidget(card, 0, i);
        grid->setColumnStretch(i, 1);
    }
    layout->addLayout(grid);
    auto *workflow = new Card(box);
    workflow->addWidget(styled(new QLabel(u"Automated Continuous Deployment Workflow"_s, workflow), "cardTitle"));
    workflow->addWidget(wrapped(
        u"Every tagged release is built for macOS, Windows and Linux by the continuous deployment pipeline, signed "
        u"with the project's release key and published with its manifest. The desktop client checks that manifest, "
        u"verifies the package signature and installs the new version in place, keeping your data and settings."_s,
        "cardMuted", workflow));
    layout->addWidget(workflow);
    return box;
}

// Rebuilds everything changeable from one snapshot and keeps only m_lastStatus, m_failedStep and
// the spinner between calls. It can therefore run any number of times for the same status, as it
// does while download progress moves. If the manager is null or already destroyed, m_updates is
// null and the default State is shown.
void UpdatesSection::showState()
{
    UpdateManager::State state;
    if (m_updates)
        state = m_updates->state();
    const Status status = state.status;
    const bool checking = status == Status::Checking;
    const bool downloading = status == Status::Downloading;
    // Blocks a second check while one is running or a package is being downloaded. The Retry
    // button needs no such rule, because it is shown in the Error status alone.
    m_check->setEnabled(!checking && !downloading);
    m_check->setText(checking ? u"Checking for Updates..."_s : u"Check for Updates Now"_s);
    // The timer starts only if it is idle, so further changes during the same check do not throw
    // the angle back to zero. The direct call to turnSpinner() draws the first turned frame now
    // rather than 90 ms later.
    if (checking && !m_spinner->isActive()) {
        m_spinAngle = 0;
        m_spinner->start();
        turnSpinner();
    } else if (!checking && m_spinner->isActive()) {
        m_spinner->stop();
    }
    // Puts the still icon back; without this the button would keep the last turned frame after the
    // timer stops.
    if (!checking)
        m_check->setIcon(icon(u"refresh-cw"_s, Qt::white));

    // The time is converted to the computer's own zone and shown without a date: a check at 14:05
    // UTC reads "16:05" where the clock is two hours ahead. With no recorded check the start-up
    // text stands in.
    m_lastChecked->setText(state.lastCheckedAt
                               ? u"Last checked: "_s + state.lastCheckedAt->toLocalTime().toString(u"HH:mm"_s)
                               : u"Update service active — checks automatically at app startup"_s);

    // "Up to Date" is said only after a check that found nothing newer: before any check, and after a
    // failed one, nobody knows.
    QString pill = u"Not Checked Yet"_s;
    QString tone = u"neutral"_s;
    switch (status) {
    case Status::NotAvailable:
        pill = u"Up to Date"_s;
        tone = u"good"_s;
        break;
    case Status::Error:
        // What failed is told by what ran before: a download and install, or else a check. (The release
        // found by an earlier check stays known after a later check fails, so it cannot tell them apart.)
        if (m_failedStep == Status::Idle)
            m_failedStep = m_lastStatus == Status::Downloading ? Status::Downloading : Status::Checking;
        pill = m_failedStep == Status::Checking ? u"Check Failed"_s : u"Update Failed"_s;
        tone = u"bad"_s;
        break;
    case Status::Available:
        pill = u"Update Available"_s;
        tone = u"waiting"_s;
        break;
    case Status::Downloading:
        pill = u"Downloading..."_s;
        tone = u"info"_s;
        break;
    case Status::Downloaded:
        pill = u"Ready to Relaunch"_s;
        tone = u"good"_s;
        break;
    case Status::Checking:
        pill = u"Checking..."_s;
        tone = u"neutral"_s;
        break;
    default:
        break;
    }
    // The failed step is kept for as long as the status stays Error. For example, Downloading then
    // Error stores Downloading and shows "Update Failed"; a second change signal in Error finds
    // m_lastStatus already at Error, and without the stored step it would switch the pill to
    // "Check Failed". Any other status clears it for the next failure.
    if (status != Status::Error)
        m_failedStep = Status::Idle;
    // Must come after the switch, which still needs the status of the previous call.
    m_lastStatus = status;
    m_pill->setText(pill);
    m_pill->setProperty("badge", tone);
    restyle(m_pill);
    m_pillPulse->setWanted(status == Status::Available);

    // These start empty or false, and each branch fills in just what its status needs; whatever
    // stays empty is hidden below. Statuses without a branch, such as Checking, therefore show the
    // pill alone.
    QString text;
    QString notes;
    QString installText;
    bool showProgress = false;
    bool showRetry = false;
    // Both conditions are needed because the version and notes are read from updateInfo. An
    // Available status without it shows the pill but no text and no install button.
    if (status == Status::Available && state.updateInfo) {
        text = u"Version %1 is ready to download"_s.arg(state.updateInfo->version);
        notes = state.updateInfo->body;
        installText = u"Download & Install Now"_s;
    } else if (downloading) {
        text = u"Downloading update package... %1%"_s.arg(state.downloadProgress);
        showProgress = true;
    } else if (status == Status::Downloaded) {
        text = u"Update downloaded successfully! Click relaunch to apply."_s;
        installText = u"Relaunch & Apply"_s;
    } else if (status == Status::NotAvailable) {
        text = u"You are running the newest release of Korvex Desktop. No updates needed."_s;
    } else if (status == Status::Error) {
        // A failure is never shown as a blank line.
        text = state.errorMessage && !state.errorMessage->trimmed().isEmpty()
                   ? *state.errorMessage
                   : u"Could not connect to update servers."_s;
        showRetry = true;
    }
    setPlainText(m_status, text);
    // The empty value takes the "bad" tone off again once the error is over; the restyle below
    // makes either change visible.
    m_status->setProperty("tone", status == Status::Error ? u"bad"_s : QString());
    restyle(m_status);
    m_status->setVisible(!text.isEmpty());
    setPlainText(m_notes, notes);
    m_notes->setVisible(!notes.isEmpty());
    m_progress->setValue(state.downloadProgress);
    m_progress->setVisible(showProgress);
    // "&" would mark a shortcut letter in a button label.
    m_install->setText(QString(installText).replace(u'&', u"&&"_s));
    m_install->setVisible(!installText.isEmpty());
    m_retry->setVisible(showRetry);
}

// Draws one frame of the busy icon. Each tick adds 30 degrees, so 12 ticks of 90 ms make a full
// turn in about 1.1 seconds, and the modulo brings 330 + 30 back to 0.
void UpdatesSection::turnSpinner()
{
    m_spinAngle = (m_spinAngle + 30) % 360;
    const qreal ratio = devicePixelRatioF();
    const QPixmap base = iconPixmap(u"loader-circle"_s, Qt::white, 18, ratio);
    QPixmap turned(base.size());
    turned.setDevicePixelRatio(ratio);
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter works in logical units because the target pixmap carries the device pixel ratio.
    // A base 36 pixels wide at ratio 2 is 18 units wide, so the turn is made around 9; using raw
    // pixels would move the centre off the icon.
    const QSizeF logical = QSizeF(base.size()) / ratio;
    p.translate(logical.width() / 2, logical.height() / 2);
    p.rotate(m_spinAngle);
    p.translate(-logical.width() / 2, -logical.height() / 2);
    p.drawPixmap(0, 0, base);
    // Painting has to end before the pixmap is handed to QIcon, as a pixmap should not be copied
    // while a painter is active on it.
    p.end();
    m_check->setIcon(QIcon(turned));
}

// Used by both the check button and Retry. The returned flag is dropped because the outcome
// arrives through the changed signal; passing this as context ties the callback to the life of the
// section.
void UpdatesSection::check()
{
    if (!m_updates)
        return;
    QCoro::connect(m_updates->checkForUpdates(false), this, [](bool) {});
}

// Serves both labels of the button, "Download & Install Now" and "Relaunch & Apply". The call
// passes nothing that tells them apart, so which step follows is up to the manager.
void UpdatesSection::install()
{
    if (!m_updates)
        return;
    QCoro::connect(m_updates->startUpdate(), this, [] {});
}

QString UpdatesSection::versionText() const
{
    return m_version->text();
}
QString UpdatesSection::lastCheckedText() const
{
    return m_lastChecked->text();
}
QString UpdatesSection::pillText() const
{
    return m_pill->text();
}
// Tests isHidden() rather than isVisible(): a child of a window not yet shown is not visible,
// though nobody has hidden it. The text can thus be read before the page is on screen, and a line
// hidden by showState() counts as empty.
QString UpdatesSection::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}
QString UpdatesSection::notesText() const
{
    return m_notes->isHidden() ? QString() : m_notes->text();
}
int UpdatesSection::progressValue() const
{
    return m_progress->value();
}
bool UpdatesSection::isPillPulsing() const
{
    return m_pillPulse->isWanted();
}

} // namespace korvex
