/*
 * Shows the update manager's state as a modal with four views and passes the user's choice back to
 * the manager. Each change signal runs follow(), which rebuilds the body and footer only when the
 * view changes and otherwise just renews the texts. The pointers to a view's labels are null while
 * another view is up, which lets one refresh() serve them all. Whether the dialog is open is held
 * by the manager, and closing it writes that back.
 */
#include "UpdateDialog.h"

#include "data/UpdateManager.h"
#include "kit/Icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {

constexpr int kIconSize = 20;
// A step of 12 degrees every 40 ms makes 30 steps, or 1.2 seconds, for a full turn. As 12 divides
// 360, the angle comes back to exactly 0 each time.
constexpr int kSpinStepMs = 40;
constexpr int kSpinStepDegrees = 12;

QLabel *paragraph(const QString &text, QWidget *parent, const QString &name = {})
{
    // Release notes and failure texts come from the update feed and the transport: never markup here.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A coloured notice: a bold heading and one line under it.
QFrame *notice(const QString &tone, const QString &heading, QLabel *line, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(u"updateNotice"_s);
    box->setProperty("tone", tone);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    layout->addWidget(paragraph(heading, box, u"updateNoticeHeading"_s));
    // Callers make the line without a parent, and from here on the box owns it.
    line->setParent(box);
    layout->addWidget(line);
    return box;
}

} // namespace

// Maps the manager's status to a view. Any status without a view of its own falls to Release, so a
// new status needs a case here if it should look different.
UpdateDialog::View UpdateDialog::viewFor(int status)
{
    switch (UpdateManager::Status(status)) {
    case UpdateManager::Status::Error:
        return View::Error;
    case UpdateManager::Status::Downloading:
        return View::Downloading;
    case UpdateManager::Status::Downloaded:
        return View::Downloaded;
    default:
        return View::Release;
    }
}

UpdateDialog::UpdateDialog(UpdateManager *manager, QWidget *owner) : Modal(owner), m_manager(manager)
{
    // The style sheet draws the thin gradient stripe along the top of this panel.
    panel()->setProperty("updateStripe", true);

    m_spin.setInterval(kSpinStepMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kSpinStepDegrees) % 360;
        paintHeaderIcon();
    });
    // Clears the manager's open flag when the modal closes. If it stayed set, the next change
    // signal would open the dialog again through follow().
    connect(this, &Modal::closed, this, [this] {
        if (m_manager)
            m_manager->setModalOpen(false);
    });
    if (m_manager)
        connect(m_manager, &UpdateManager::changed, this, &UpdateDialog::follow);
    // The manager may already be in a state that wants the dialog open, and no signal will repeat
    // it.
    follow();
}

void UpdateDialog::follow()
{
    if (!m_manager)
        return;
    const UpdateManager::State &state = m_manager->state();
    const View view = viewFor(int(state.status));
    // Progress changes arrive within one view, so they renew texts without throwing away the
    // widgets on each step.
    if (view != m_view)
        build(view);
    refresh();
    // Opened last, when the view and its texts already match the state.
    setOpen(state.isModalOpen);
}

void UpdateDialog::build(View view)
{
    m_view = view;
    // These point into the view being replaced. They are cleared before the new view sets its own,
    // so refresh() cannot write to widgets that are going away.
    m_progressText = m_sizeText = m_errorText = m_notes = nullptr;
    m_bar = nullptr;
    m_installing = nullptr;
    // The modal deletes old footer buttons later; hidden now, they never show beside the new ones.
    if (auto *footer = findChild<QWidget *>(u"modalFooter"_s)) {
        for (auto *button : footer->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            button->hide();
    }
    clearFooter();
    const bool downloading = view == View::Downloading;
    // A running download cannot be dismissed: closing is disabled and the close button hidden
    // until the view changes.
    setClosingEnabled(!downloading);
    setCloseButtonVisible(!downloading);
    switch (view) {
    case View::Error:
        setTitle(u"Update Error"_s);
        setHeader(u"triangle-alert"_s, u"bad"_s);
        addErrorFooter();
        showBody(errorBody());
        break;
    case View::Downloading:
        setTitle(u"Downloading Korvex Update..."_s);
        setHeader(u"refresh-cw"_s, u"waiting"_s);
        // A disabled button that serves as a status line; refresh() writes "Installing... " and
        // the percentage into it.
        m_installing = addFooterButton(QString(), u"primary"_s);
        m_installing->setEnabled(false);
        showBody(downloadingBody());
        break;
    case View::Downloaded:
        setTitle(u"Update Ready to Install"_s);
        setHeader(u"circle-check"_s, u"good"_s);
        // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut in
        // the button's text.
        addReleaseFooter(u"Close"_s, u"Relaunch && Apply"_s);
        showBody(downloadedBody());
        break;
    case View::Release:
        setTitle(u"New Update Available"_s);
        setHeader(u"cloud-download"_s, u"primary"_s);
        addReleaseFooter(u"Later"_s, u"Update Now"_s);
        showBody(releaseBody());
        break;
    }
    // setHeader() has already set the angle back to 0, so a view without the spinner shows its
    // icon upright.
    if (downloading)
        m_spin.start();
    else
        m_spin.stop();
}

// The texts go in before the body is handed to the modal, which sizes its panel to them.
void UpdateDialog::showBody(QWidget *body)
{
    refresh();
    setBody(body);
}

// Writes the state into whichever labels the current view has. It uses the manager without a null
// check, so it may run only from follow(), which checks first, or from a build that follow()
// started.
void UpdateDialog::refresh()
{
    const UpdateManager::State &state = m_manager->state();
    QString subtitle;
    // The release date is added only to a known version; without a version the subtitle is
    // cleared.
    if (state.updateInfo && !state.updateInfo->version.isEmpty()) {
        subtitle = u"Korvex Desktop v"_s + state.updateInfo->version;
        if (!state.updateInfo->date.isEmpty())
            subtitle += u" • Released "_s + state.updateInfo->date;
    }
    setSubtitle(subtitle);

    const QString percent = QString::number(state.downloadProgress) + u'%';
    if (m_progressText)
        m_progressText->setText(u"Progress: "_s + percent);
    if (m_sizeText) {
        QString size = UpdateManager::formatBytes(state.downloadedBytes);
        // While the total is unknown, only the bytes received so far are shown, with no " / "
        // part.
        if (state.totalBytes > 0)
            size += u" / "_s + UpdateManager::formatBytes(state.totalBytes);
        m_sizeText->setText(size);
    }
    if (m_bar)
        m_bar->setValue(state.downloadProgress);
    if (m_installing)
        m_installing->setText(u"Installing... "_s + percent);
    if (m_errorText) {
        // A missing and an empty message are treated alike, so the error view always has something
        // to say.
        m_errorText->setText(state.errorMessage && !state.errorMessage->isEmpty()
                                 ? *state.errorMessage
                                 : u"Unable to download update package. Please check your network connection."_s);
    }
    if (m_notes)
        m_notes->setText(state.updateInfo ? state.updateInfo->body : QString());
}

void UpdateDialog::setHeader(const QString &iconName, const QString &tone)
{
    m_iconName = iconName;
    m_angle = 0;
    setHeaderIcon(iconName);
    if (auto *label = findChild<QLabel *>(u"modalIcon"_s)) {
        label->setProperty("updateTone", tone);
        // Qt does not restyle a widget when a dynamic property changes, so the style is taken off
        // and put on again. This must come before paintHeaderIcon(), which reads the label's new
        // text colour.
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    paintHeaderIcon();
}

// The icon takes its colour from the style sheet (the label's text colour for its tone) and turns
// while the download runs.
void UpdateDialog::paintHeaderIcon()
{
    auto *label = findChild<QLabel *>(u"modalIcon"_s);
    if (!label || m_iconName.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QPixmap source = iconPixmap(m_iconName, label->palette().color(QPalette::WindowText), kIconSize, ratio);
    // At angle 0 the icon is used as it is, without the smoothing that a rotated copy goes
    // through.
    if (m_angle == 0) {
        label->setPixmap(source);
        return;
    }
    QPixmap turned(source.size());
    // Lets the painter work in logical units: a source of 40 by 40 device pixels at ratio 2 is
    // drawn as 20 by 20, with its centre at 10, 10.
    turned.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, and the turned icon does not cover its corners.
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the icon's centre, turns, and moves back; rotating alone would swing the
    // icon around its top left corner.
    painter.translate(kIconSize / 2.0, kIconSize / 2.0);
    painter.rotate(m_angle);
    painter.translate(-kIconSize / 2.0, -kIconSize / 2.0);
    painter.drawPixmap(0, 0, source);
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    label->setPixmap(turned);
}

QWidget *UpdateDialog::errorBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 20);
    // Left empty for refresh() to fill, and selectable so that the user can copy the message.
    m_errorText = paragraph(QString(), nullptr, u"updateErrorText"_s);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(notice(u"bad"_s, u"Failed to complete update:"_s, m_errorText, body));
    return body;
}

QWidget *UpdateDialog::downloadingBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    m_progressText = paragraph(QString(), body, u"updateProgressText"_s);
    m_sizeText = paragraph(QString(), body, u"updateSizeText"_s);
    m_sizeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_progressText, 1);
    row->addWidget(m_sizeText);
    layout->addLayout(row);
    m_bar = new QProgressBar(body);
    m_bar->setObjectName(u"updateProgress"_s);
    // Matches downloadProgress, which refresh() passes on unscaled as a percentage.
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    layout->addWidget(m_bar);
    layout->addWidget(paragraph(u"Korvex is downloading and preparing the update. Please keep the app open."_s, body,
                                u"updateHint"_s));
    return body;
}

QWidget *UpdateDialog::downloadedBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 20);
    auto *line = paragraph(u"The new version has been downloaded and verified. Click \"<b>Relaunch &amp; Apply</b>\" "
                           u"below to restart Korvex with the new update installed."_s,
                           nullptr, u"updateReadyText"_s);
    // Overrides the plain text format set by paragraph(), which is acceptable because this
    // sentence is fixed in the code. In plain text the bold tags and "&amp;" would show literally.
    line->setTextFormat(Qt::RichText);
    layout->addWidget(notice(u"good"_s, u"Verification Successful"_s, line, body));
    return body;
}

QWidget *UpdateDialog::releaseBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 20);
    layout->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(paragraph(u"What's New in this Release:"_s, body, u"updateNotesHeading"_s), 1);
    auto *tag = new QLabel(u"Seamless Upgrade"_s, body);
    tag->setObjectName(u"updateTag"_s);
    row->addWidget(tag);
    layout->addLayout(row);

    // The release notes keep their line breaks and scroll inside their own box.
    auto *notesBox = new QScrollArea(body);
    notesBox->setObjectName(u"updateNotesBox"_s);
    // Lets the notes take the box's width, so long lines wrap instead of running out of sight
    // where there is no sideways bar.
    notesBox->setWidgetResizable(true);
    notesBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesBox->setMaximumHeight(180);
    m_notes = paragraph(QString(), nullptr, u"updateNotes"_s);
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The scroll area takes ownership of the label, which was made without a parent.
    notesBox->setWidget(m_notes);
    layout->addWidget(notesBox);
    layout->addWidget(
        paragraph(u"The update will download and apply automatically without requiring you to uninstall the app."_s,
                  body, u"updateHint"_s));
    return body;
}

void UpdateDialog::addErrorFooter()
{
    connect(addFooterButton(u"Later"_s), &QPushButton::clicked, this, &Modal::close);
    connect(addFooterButton(u"Retry Check"_s, u"primary"_s), &QPushButton::clicked, this, &UpdateDialog::retryCheck);
}

// Shared by the Release and Downloaded views: both action buttons lead to startUpdate(), and the
// manager decides from its own state what that means.
void UpdateDialog::addReleaseFooter(const QString &closeText, const QString &actionText)
{
    connect(addFooterButton(closeText), &QPushButton::clicked, this, &Modal::close);
    connect(addFooterButton(actionText, u"primary"_s), &QPushButton::clicked, this, &UpdateDialog::startUpdate);
}

void UpdateDialog::retryCheck()
{
    // The result is ignored, because the dialog learns of a new state through the manager's
    // changed signal and follow().
    if (m_manager)
        QCoro::connect(m_manager->checkForUpdates(false), this, [](bool) {});
}

void UpdateDialog::startUpdate()
{
    if (m_manager)
        QCoro::connect(m_manager->startUpdate(), this, [] {});
}

} // namespace korvex
