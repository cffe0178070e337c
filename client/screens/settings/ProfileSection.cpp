/*
 * Shows the signed-in user's profile and lets them change their picture and password. The
 * constructor builds three cards, and load() later fills the first two through showProfile(), so
 * the widgets always exist before any data arrives. The picture and the password each follow the
 * same path: a slot checks the input, a coroutine sends it, and a notice reports the outcome. The
 * button of each action is disabled while its request runs, and the slots read that state to
 * refuse a second start. After every wait a coroutine checks that the section has not been
 * destroyed.
 */
#include "ProfileSection.h"

#include "ImageUpload.h"
#include "PasswordField.h"
#include "SettingsNotices.h"
#include "SettingsSupport.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/Card.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/RemoteImage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

using settings::styled;
using settings::textOf;

namespace {

// Shown until a profile arrives, and again for whichever of these values a loaded profile leaves
// empty.
const QString kNamePlaceholder = u"Staff Member"_s;
const QString kEmailPlaceholder = u"No e-mail on record"_s;
const QString kPhonePlaceholder = u"No phone number on record"_s;

} // namespace

ProfileSection::ProfileSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(u"profileSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildCard());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(buildBasicInfo(), 1);
    row->addWidget(buildPassword(), 1);
    layout->addLayout(row);
    layout->addStretch();
}

QWidget *ProfileSection::buildCard()
{
    auto *card = new Card(this);
    card->setObjectName(u"profileCard"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    auto *pictureBox = new QWidget(card);
    auto *pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_avatar = new RemoteImage(m_context.images, QSize(88, 88), u"user"_s, pictureBox);
    m_avatar->setObjectName(u"profileAvatar"_s);
    m_camera = new QToolButton(pictureBox);
    m_camera->setObjectName(u"changeAvatar"_s);
    m_camera->setIcon(icon(u"camera"_s));
    m_camera->setToolTip(u"Change Avatar"_s);
    m_camera->setAccessibleName(u"Change Avatar"_s);
    m_camera->setFocusPolicy(Qt::StrongFocus);
    pictureLayout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    pictureLayout->addWidget(m_camera, 0, Qt::AlignHCenter);
    row->addWidget(pictureBox, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name = styled(plainLabel(kNamePlaceholder, card), "cardTitle");
    m_name->setObjectName(u"profileName"_s);
    m_role = new QLabel(card);
    m_role->setObjectName(u"profileRole"_s);
    // The role text comes from the service, so it must not be read as rich text. The label stays
    // blank until showProfile() runs.
    m_role->setTextFormat(Qt::PlainText);
    m_role->setProperty("badge", u"neutral"_s);
    m_email = plainLabel(kEmailPlaceholder, card);
    m_email->setObjectName(u"profileEmail"_s);
    m_phone = plainLabel(kPhonePlaceholder, card);
    m_phone->setObjectName(u"profilePhone"_s);
    auto *hint = styled(new QLabel(u"Click the camera icon to update your profile picture"_s, card), "cardMuted");
    hint->setWordWrap(true);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_role);
    nameRow->addStretch();
    texts->addLayout(nameRow);
    texts->addWidget(m_email);
    texts->addWidget(m_phone);
    texts->addWidget(hint);
    texts->addStretch();
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    connect(m_camera, &QToolButton::clicked, this, &ProfileSection::changeAvatar);
    return card;
}

QWidget *ProfileSection::buildBasicInfo()
{
    auto *card = new Card(this);
    card->setObjectName(u"basicInfoCard"_s);
    card->addWidget(styled(new QLabel(u"Basic Information"_s, card), "cardTitle"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    const QStringList labels = {u"First Name"_s,    u"Last Name"_s,    u"Other Name"_s,
                                u"Email Address"_s, u"Phone Number"_s, u"Gender"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto *edit = new QLineEdit(card);
        edit->setReadOnly(true);
        edit->setAccessibleName(labels.at(i));
        // Click focus lets the user select and copy a value, while Tab passes these boxes by.
        edit->setFocusPolicy(Qt::ClickFocus);
        auto *label = new QLabel(labels.at(i), card);
        label->setBuddy(edit);
        // Two fields side by side, each with its caption in row r and its box in row r + 1. For i
        // = 3, Email Address, r is 2 and c is 1: caption in row 2, box in row 3, second column.
        const int r = (i / 2) * 2;
        const int c = i % 2;
        grid->addWidget(label, r, c);
        grid->addWidget(edit, r + 1, c);
        // The label is the key field() searches for, so it must stay identical to the strings used
        // in showProfile().
        m_fields.append({labels.at(i), edit});
    }
    // Has to follow the loop, since field() finds nothing until m_fields is filled.
    field(u"Gender"_s)->setText(u"Male"_s);
    card->contentLayout()->addLayout(grid);
    auto *note = styled(
        new QLabel(u"This information is read-only and can only be updated by the system administrator."_s, card),
        "cardMuted");
    note->setWordWrap(true);
    card->addWidget(note);
    card->contentLayout()->addStretch();
    return card;
}

QWidget *ProfileSection::buildPassword()
{
    auto *card = new Card(this);
    card->setObjectName(u"passwordCard"_s);
    card->addWidget(styled(new QLabel(u"Update Password"_s, card), "cardTitle"));
    m_current = new PasswordField(u"Enter current password"_s, u"currentPassword"_s, card);
    m_new = new PasswordField(u"Enter new password (min. 6 chars)"_s, u"newPassword"_s, card);
    m_confirm = new PasswordField(u"Repeat new password"_s, u"confirmPassword"_s, card);
    const QList<QPair<QString, PasswordField *>> rows = {
        {u"Current Password"_s, m_current}, {u"New Password"_s, m_new}, {u"Confirm New Password"_s, m_confirm}};
    for (const auto &[label, field] : rows) {
        auto *caption = new QLabel(label, card);
        caption->setBuddy(field->edit());
        card->addWidget(caption);
        card->addWidget(field);
        // Enter reaches submitPassword() from the boxes, which stay enabled during a request, so
        // disabling the button alone would not stop a second one.
        connect(field->edit(), &QLineEdit::returnPressed, this, &ProfileSection::submitPassword);
    }
    m_submit = new QPushButton(u"Update Password"_s, card);
    m_submit->setObjectName(u"updatePassword"_s);
    m_submit->setProperty("primary", true);
    card->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, &ProfileSection::submitPassword);
    return card;
}

QString ProfileSection::nameText() const
{
    return m_name->text();
}
QString ProfileSection::roleText() const
{
    return m_role->text();
}
QString ProfileSection::emailText() const
{
    return m_email->text();
}
QString ProfileSection::phoneText() const
{
    return m_phone->text();
}

// The match is exact and case-sensitive. An unknown label gives null, so pass one of the labels
// listed in buildBasicInfo().
QLineEdit *ProfileSection::field(const QString &label) const
{
    for (const auto &[name, edit] : m_fields)
        if (name == label)
            return edit;
    return nullptr;
}

QCoro::Task<void> ProfileSection::load()
{
    QPointer<ProfileSection> self(this);
    const QString path = u"/staff/me"_s;
    const ApiResult result = co_await m_context.api->get(path);
    if (!self)
        co_return;
    const std::optional<QJsonValue> body = settings::usableAnswer(path, result);
    // An unusable answer ends here without profileLoaded, and whatever was shown before stays.
    if (!body)
        co_return;
    // The record is looked for under `staffMember` before `data`. If neither holds an object the
    // cards are left alone, yet profileLoaded is still sent.
    const QJsonValue profile =
        json::firstTruthy({json::member(*body, u"staffMember"_s), json::member(*body, u"data"_s)});
    if (profile.isObject())
        showProfile(profile.toObject());
    Q_EMIT profileLoaded();
}

void ProfileSection::showProfile(const QJsonObject &profile)
{
    const QString first = textOf(profile, u"firstName"_s);
    const QString surname = textOf(profile, u"surname"_s);
    // The trimmed copy only decides whether there is a name at all: two empty parts join to a
    // single space, which trims to nothing and selects the placeholder.
    const QString name = (first + u' ' + surname).trimmed();
    setPlainText(m_name, name.isEmpty() ? kNamePlaceholder : first + u' ' + surname);
    const QString staffType = textOf(profile, u"staffType"_s);
    // A profile without a staff type is shown as Director.
    setPlainText(m_role, staffType.isEmpty() ? u"Director"_s : settings::capitalised(staffType));
    const QString email = textOf(profile, u"email"_s);
    const QString phone = textOf(profile, u"phoneNumber"_s);
    setPlainText(m_email, email.isEmpty() ? kEmailPlaceholder : email);
    setPlainText(m_phone, phone.isEmpty() ? kPhonePlaceholder : phone);
    field(u"First Name"_s)->setText(first);
    field(u"Last Name"_s)->setText(surname);
    field(u"Other Name"_s)->setText(textOf(profile, u"otherName"_s));
    field(u"Email Address"_s)->setText(email);
    field(u"Phone Number"_s)->setText(phone);
    const QString gender = textOf(profile, u"gender"_s);
    field(u"Gender"_s)->setText(settings::capitalised(gender.isEmpty() ? u"male"_s : gender));
    // setText() leaves the cursor at the end, which would scroll a long value so that only its
    // tail shows; position 0 brings its beginning into view.
    for (const auto &[label, edit] : m_fields)
        edit->setCursorPosition(0);
    m_avatar->setUrl(QUrl(textOf(profile, u"image"_s)));
}

// This slot is public, so it can be called without a click, and the check keeps a second upload
// from starting while one runs. Cancelling the chooser ends quietly, without avatarFinished.
void ProfileSection::changeAvatar()
{
    if (!m_camera->isEnabled())
        return;
    const QString path = settings::chooseImageFile(this, u"Choose a profile picture"_s);
    if (path.isEmpty())
        return;
    QCoro::connect(uploadAvatar(path), this, [] {});
}

// Changes the picture in two requests: the file is uploaded first, then the address that comes
// back is stored in the profile. `failure` collects the first problem from either step and stays
// empty only when both succeeded. The path is taken by value, so it remains valid while the
// coroutine waits.
QCoro::Task<void> ProfileSection::uploadAvatar(QString path)
{
    QPointer<ProfileSection> self(this);
    const settings::ChosenImage image = settings::readImageFile(path);
    // Refused before the camera button is disabled, so there is nothing to restore on this way
    // out.
    if (!image.refusal.isEmpty()) {
        m_notices.showError(image.refusal);
        Q_EMIT avatarFinished();
        co_return;
    }
    m_camera->setEnabled(false);
    const QString fallback = u"Avatar upload failed"_s;
    const settings::UploadOutcome uploaded = co_await settings::uploadImage(m_context.api, image);
    if (!self)
        co_return;
    QString failure;
    if (uploaded.error) {
        // Nothing is stored in the profile after a failed upload; control falls through to the
        // shared ending, which enables the camera again.
        failure = saveFailureText(*uploaded.error, fallback);
    } else if (uploaded.address.isEmpty()) {
        failure = u"File upload did not return URL"_s;
    } else {
        const QJsonObject body{{u"image"_s, uploaded.address}};
        const ApiResult saved = co_await m_context.api->put(u"/staff/upload-profile"_s, QJsonValue(body));
        // The second wait needs its own check, because the section may have been closed since the
        // first.
        if (!self)
            co_return;
        if (!saved)
            failure = saveFailureText(saved.error(), fallback);
    }
    m_camera->setEnabled(true);
    if (failure.isEmpty()) {
        // Only now does the shown picture change, so a failure in either step leaves the old one
        // in view. The profile is not fetched again.
        m_avatar->setUrl(QUrl(uploaded.address));
        m_notices.showSuccess(u"Profile picture updated successfully"_s);
    } else {
        m_notices.showError(failure);
    }
    Q_EMIT avatarFinished();
}

// The order of the checks decides which message appears when several fail. Lengths count UTF-16
// units of the text as typed, without trimming: "abcde" has 5 and is refused, "abcdef" has 6 and
// goes on to the comparison, which is exact and case-sensitive.
QString ProfileSection::passwordProblem(const QString &current, const QString &next, const QString &confirm)
{
    if (current.isEmpty())
        return u"Please enter your current password"_s;
    if (next.size() < kMinPasswordLength)
        return u"New password must be at least 6 characters"_s;
    if (next != confirm)
        return u"New passwords do not match"_s;
    return {};
}

void ProfileSection::submitPassword()
{
    if (!m_submit->isEnabled())
        return;
    const QString problem = passwordProblem(m_current->text(), m_new->text(), m_confirm->text());
    if (!problem.isEmpty()) {
        m_notices.showError(problem);
        // Repeats the order of passwordProblem() to put the cursor in the box the message is
        // about; change the two together. With a current password given and "abc" as the new one,
        // the size 3 is below 6 and m_new gets the focus.
        PasswordField *focus = m_current->text().isEmpty()                 ? m_current
                               : m_new->text().size() < kMinPasswordLength ? m_new
                                                                           : m_confirm;
        focus->edit()->setFocus();
        // Sent for a refused attempt too, so passwordFinished means the attempt is over, not that
        // the password changed.
        Q_EMIT passwordFinished();
        return;
    }
    QCoro::connect(sendPassword(m_current->text(), m_new->text()), this, [] {});
}

// Works on its own copies of the two passwords, so typing in the boxes during the request does not
// alter what is sent.
QCoro::Task<void> ProfileSection::sendPassword(QString current, QString next)
{
    QPointer<ProfileSection> self(this);
    m_submit->setEnabled(false);
    m_submit->setText(u"Updating..."_s);
    const QJsonObject body{{u"currentPassword"_s, current}, {u"newPassword"_s, next}};
    const ApiResult result = co_await m_context.api->put(u"/staff/update-password"_s, QJsonValue(body));
    if (!self)
        co_return;
    m_submit->setEnabled(true);
    m_submit->setText(u"Update Password"_s);
    if (result) {
        // The boxes are emptied only on success; after a failure they keep their text, so the user
        // can correct one and try again.
        m_current->clear();
        m_new->clear();
        m_confirm->clear();
        m_notices.showSuccess(u"Password updated successfully"_s);
    } else {
        m_notices.showError(saveFailureText(result.error(), u"Failed to update password"_s));
    }
    Q_EMIT passwordFinished();
}

} // namespace korvex
