/*
 * Edits the school's details, feature switches and logo. load() fetches the record and
 * showSchool() spreads it over the widgets; save() gathers the whole form with formBody() and
 * sends it in one request. The logo goes its own way: browseLogo() only reads a file into
 * m_chosenLogo, and saveLogo() uploads it later. The ticked features live in m_features, which the
 * check boxes edit and formBody() reads. Signals are blocked while a record is being shown, so
 * that filling the widgets does not act like the user's own edits.
 */
#include "SchoolInfoSection.h"

#include "NigerianStates.h"
#include "SettingsNotices.h"
#include "SettingsSupport.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/Card.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/RemoteImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

using settings::styled;
using settings::textOf;

namespace {

// Selects the entry matching text (case-insensitively); a value the list lacks is added, so a
// school saved with it does not lose it by saving again.
void selectOrAdd(QComboBox *box, const QString &text)
{
    // Entry 0 is the prompt, such as "Select State", and stands for no choice.
    if (text.isEmpty()) {
        box->setCurrentIndex(0);
        return;
    }
    // Starts at 1 to leave out the prompt. If the list holds "Lagos", a saved "LAGOS" selects that
    // entry, and the next save sends the list's spelling.
    for (int i = 1; i < box->count(); ++i) {
        if (box->itemData(i).toString().compare(text, Qt::CaseInsensitive) == 0) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // The text is stored as the item's data as well, because formBody() reads the data and not the
    // label.
    box->addItem(text, text);
    box->setCurrentIndex(box->count() - 1);
}

} // namespace

// Each code serves as a check box's caption, its object name and the value sent to the service, so
// changing one changes all three. The list is built on the first call and the reference stays
// valid afterwards.
const QStringList &SchoolInfoSection::featureCodes()
{
    static const QStringList codes = {u"COMPLAIN_MANAGEMENT"_s,        u"EMAIL_NOTIFICATION"_s,
                                      u"EXPENSE_TRACKING"_s,           u"FORM_MASTER_MANAGEMENT"_s,
                                      u"RESULT_MANAGEMENT"_s,          u"SCHOOL_FEES_PAYMENT"_s,
                                      u"SUBJECT_TEACHER_MANAGEMENT"_s, u"TIMETABLE_GENERATION"_s};
    return codes;
}

SchoolInfoSection::SchoolInfoSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(u"schoolInfoSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(buildFields());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(buildLogo(), 1);
    row->addWidget(buildFeatures(), 1);
    layout->addLayout(row);
    m_save = new QPushButton(u"Update School Information"_s, this);
    m_save->setObjectName(u"saveSchoolInfo"_s);
    m_save->setProperty("primary", true);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(m_save);
    layout->addLayout(actions);
    layout->addStretch();
    connect(m_save, &QPushButton::clicked, this, &SchoolInfoSection::save);
}

QWidget *SchoolInfoSection::buildFields()
{
    auto *card = new Card(this);
    card->setObjectName(u"schoolInfoCard"_s);
    card->addWidget(styled(new QLabel(u"School Information"_s, card), "cardTitle"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    m_name = new QLineEdit(card);
    m_name->setObjectName(u"schoolName"_s);
    // Also cuts a longer name set from code, so a loaded name is held to 150 characters too.
    m_name->setMaxLength(150);
    m_address = new QPlainTextEdit(card);
    m_address->setObjectName(u"schoolAddress"_s);
    // Tab moves on to the next field instead of typing a tab into the address.
    m_address->setTabChangesFocus(true);
    // Room for two lines of text plus 18 pixels: a line spacing of 17 gives 17 * 2 + 18 = 52.
    m_address->setFixedHeight(QFontMetrics(m_address->font()).lineSpacing() * 2 + 18);
    m_phone = new QLineEdit(card);
    m_phone->setObjectName(u"schoolPhone"_s);
    m_email = new QLineEdit(card);
    m_email->setObjectName(u"schoolEmail"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_motto = new QLineEdit(card);
    m_motto->setObjectName(u"schoolMotto"_s);
    m_state = new QComboBox(card);
    m_state->setObjectName(u"schoolState"_s);
    // The empty data is what formBody() sends while no state is chosen.
    m_state->addItem(u"Select State"_s, QString());
    for (const QString &state : stateNames())
        m_state->addItem(state, state);
    m_state->setMaxVisibleItems(14);
    m_lga = new QComboBox(card);
    m_lga->setObjectName(u"schoolLga"_s);
    m_lga->setMaxVisibleItems(14);
    // No state is chosen yet, so this leaves just the prompt in the area list.
    fillAreas(QString());
    m_plan = new QLineEdit(card);
    m_plan->setObjectName(u"schoolPlan"_s);
    m_plan->setPlaceholderText(u"Term"_s);
    int r = 0;
    // Puts the caption in the given row and the field in the row below, which is why r grows by 2
    // for each line of the form. A span of 2 stretches the address over both columns.
    auto place = [&](const QString &label, QWidget *field, int row, int column, int span = 1) {
        auto *caption = new QLabel(label, card);
        caption->setBuddy(field);
        field->setAccessibleName(label);
        grid->addWidget(caption, row, column, 1, span);
        grid->addWidget(field, row + 1, column, 1, span);
    };
    place(u"School Name *"_s, m_name, r, 0);
    place(u"Motto"_s, m_motto, r, 1);
    r += 2;
    place(u"Address"_s, m_address, r, 0, 2);
    r += 2;
    place(u"Phone Number"_s, m_phone, r, 0);
    place(u"Email"_s, m_email, r, 1);
    r += 2;
    place(u"State"_s, m_state, r, 0);
    place(u"LGA"_s, m_lga, r, 1);
    r += 2;
    place(u"Subscription Plan"_s, m_plan, r, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    card->contentLayout()->addLayout(grid);
    // Reading order, as the fields are laid out; Enter in a one-line field saves.
    const QList<QWidget *> order = {m_name, m_motto, m_address, m_phone, m_email, m_state, m_lga, m_plan};
    // The widgets were created in another order, with the motto after the email, and Tab would
    // follow that order without these calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    for (QLineEdit *edit : {m_name, m_motto, m_phone, m_email, m_plan})
        connect(edit, &QLineEdit::returnPressed, this, &SchoolInfoSection::save);
    // Connected after the states were added, since adding the first item to an empty box already
    // changes its index. From here on, picking a state rebuilds the list of areas.
    connect(m_state, &QComboBox::currentIndexChanged, this, [this] { fillAreas(m_state->currentData().toString()); });
    return card;
}

QWidget *SchoolInfoSection::buildLogo()
{
    auto *card = new Card(this);
    card->setObjectName(u"schoolLogoCard"_s);
    card->addWidget(styled(new QLabel(u"School Logo"_s, card), "cardTitle"));
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *current = new QVBoxLayout;
    current->setSpacing(4);
    auto *tag = new QLabel(u"Current"_s, card);
    tag->setProperty("badge", u"good"_s);
    m_logo = new RemoteImage(m_context.images, QSize(96, 96), u"building"_s, card);
    m_logo->setObjectName(u"schoolLogo"_s);
    current->addWidget(tag, 0, Qt::AlignHCenter);
    current->addWidget(m_logo, 0, Qt::AlignHCenter);
    current->addWidget(styled(new QLabel(u"Current Logo"_s, card), "cardMuted"), 0, Qt::AlignHCenter);
    row->addLayout(current);
    auto *upload = new QVBoxLayout;
    upload->setSpacing(6);
    upload->addWidget(new QLabel(u"Upload new logo"_s, card));
    upload->addWidget(styled(new QLabel(u"JPG, JPEG, PNG, GIF accepted"_s, card), "cardMuted"));
    m_browse = new QPushButton(icon(u"upload"_s), u"Browse"_s, card);
    m_browse->setObjectName(u"browseLogo"_s);
    m_browse->setProperty("secondary", true);
    m_saveLogo = new QPushButton(u"Save Logo"_s, card);
    m_saveLogo->setObjectName(u"saveLogo"_s);
    m_saveLogo->setProperty("primary", true);
    // Hidden until showChosenLogo() finds a picture waiting to be saved.
    m_saveLogo->setVisible(false);
    upload->addWidget(m_browse);
    upload->addWidget(m_saveLogo);
    upload->addStretch();
    row->addLayout(upload, 1);
    card->contentLayout()->addLayout(row);
    card->contentLayout()->addStretch();
    connect(m_browse, &QPushButton::clicked, this, &SchoolInfoSection::browseLogo);
    connect(m_saveLogo, &QPushButton::clicked, this, &SchoolInfoSection::saveLogo);
    return card;
}

QWidget *SchoolInfoSection::buildFeatures()
{
    auto *card = new Card(this);
    card->setObjectName(u"featuresCard"_s);
    card->addWidget(styled(new QLabel(u"Features"_s, card), "cardTitle"));
    for (const QString &code : featureCodes()) {
        auto *box = new QCheckBox(code, card);
        box->setObjectName(code);
        card->addWidget(box);
        m_featureBoxes.append(box);
        // toggled also fires when code changes the tick, not only on a click, so showSchool() has
        // to block it.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) { toggleFeature(code, on); });
    }
    card->contentLayout()->addStretch();
    return card;
}

// Rebuilds the list for one state and then selects `keep`. An area the state's list lacks is added
// by selectOrAdd(), so a saved value survives. The blocker keeps the passing index changes of
// clearing and refilling from being signalled.
void SchoolInfoSection::fillAreas(const QString &state, const QString &keep)
{
    const QSignalBlocker blocker(m_lga);
    m_lga->clear();
    m_lga->addItem(u"Select LGA"_s, QString());
    for (const QString &area : areasOf(state))
        m_lga->addItem(area, area);
    selectOrAdd(m_lga, keep);
}

// Switching on a code already present does nothing, so the list stays free of duplicates. A code
// switched off and on again moves to the end: A, B becomes B, A.
void SchoolInfoSection::toggleFeature(const QString &code, bool on)
{
    if (on && !m_features.contains(code))
        m_features.append(code);
    else if (!on)
        m_features.removeAll(code);
}

QCoro::Task<void> SchoolInfoSection::load()
{
    QPointer<SchoolInfoSection> self(this);
    const QString path = u"/schools/director/school"_s;
    const ApiResult result = co_await m_context.api->get(path);
    if (!self)
        co_return;
    const std::optional<QJsonValue> body = settings::usableAnswer(path, result);
    // An unusable answer leaves the form untouched and sends no schoolLoaded.
    if (!body)
        co_return;
    // The record is looked for under `data` before `school`. If neither holds an object the form
    // stays as it was, but schoolLoaded is still sent.
    const QJsonValue school = json::firstTruthy({json::member(*body, u"data"_s), json::member(*body, u"school"_s)});
    if (school.isObject())
        showSchool(school.toObject());
    Q_EMIT schoolLoaded();
}

void SchoolInfoSection::showSchool(const QJsonObject &school)
{
    m_id = textOf(school, u"_id"_s);
    m_name->setText(textOf(school, u"schoolName"_s));
    m_address->setPlainText(textOf(school, u"address"_s));
    m_phone->setText(textOf(school, u"phoneNumber"_s));
    m_email->setText(textOf(school, u"email"_s));
    m_motto->setText(textOf(school, u"motto"_s));
    {
        // Without the blocker, a changed state would refill the areas through the connected
        // handler before the saved area is known. The call below does it once, with that area, and
        // also when the state's index did not change.
        const QSignalBlocker blocker(m_state);
        selectOrAdd(m_state, textOf(school, u"state"_s));
    }
    // Reads the state back from the box, so the areas are looked up by the selected entry's
    // spelling.
    fillAreas(m_state->currentData().toString(), textOf(school, u"lga"_s));
    const QString plan = textOf(school, u"subscriptionPlanPeriod"_s);
    m_plan->setText(plan.isEmpty() ? u"Term"_s : plan);
    QStringList features;
    // Entries that are not strings and repeats are dropped; a missing or non-array value leaves no
    // features. A code without a check box is kept, so the next save sends it back unchanged.
    for (const QJsonValue &v : school.value(u"features"_s).toArray())
        if (v.isString() && !features.contains(v.toString()))
            features.append(v.toString());
    m_features = features;
    for (QCheckBox *box : m_featureBoxes) {
        // m_features is already complete, so the boxes are only made to match it, and the blocker
        // keeps toggleFeature() out of the loop.
        const QSignalBlocker blocker(box);
        box->setChecked(m_features.contains(box->objectName()));
    }
    m_logo->setUrl(QUrl(textOf(school, u"logo"_s)));
}

// Takes the features from m_features and not from the boxes, which preserves codes that have no
// box. The state and area come from the item data, so an untouched prompt is sent as an empty
// string. A blank plan is sent as Term, the same default showSchool() displays.
QJsonObject SchoolInfoSection::formBody() const
{
    const QString plan = m_plan->text().trimmed();
    return QJsonObject{{u"schoolName"_s, m_name->text().trimmed()},
                       {u"address"_s, m_address->toPlainText().trimmed()},
                       {u"phoneNumber"_s, m_phone->text().trimmed()},
                       {u"email"_s, m_email->text().trimmed()},
                       {u"motto"_s, m_motto->text().trimmed()},
                       {u"state"_s, m_state->currentData().toString()},
                       {u"lga"_s, m_lga->currentData().toString()},
                       {u"features"_s, QJsonArray::fromStringList(m_features)},
                       {u"subscriptionPlanPeriod"_s, plan.isEmpty() ? u"Term"_s : plan}};
}

void SchoolInfoSection::save()
{
    // Enter in a one-line field calls this directly, so the disabled button alone would not stop a
    // second request.
    if (!m_save->isEnabled())
        return;
    // A name made only of spaces counts as missing. saveFinished is sent for this refusal too, so
    // it marks the end of an attempt and not its success.
    if (m_name->text().trimmed().isEmpty()) {
        m_notices.showError(u"School name is required"_s);
        m_name->setFocus();
        Q_EMIT saveFinished();
        return;
    }
    QCoro::connect(sendSchool(formBody()), this, [] {});
}

// The body was gathered before the request began, so edits made while it runs are not part of it.
// The form is not reloaded afterwards; it keeps what the user typed, whether the save worked or
// not.
QCoro::Task<void> SchoolInfoSection::sendSchool(QJsonObject body)
{
    QPointer<SchoolInfoSection> self(this);
    m_save->setEnabled(false);
    m_save->setText(u"Saving Changes..."_s);
    const ApiResult result = co_await m_context.api->put(u"/schools/update-by-director"_s, QJsonValue(body));
    if (!self)
        co_return;
    m_save->setEnabled(true);
    m_save->setText(u"Update School Information"_s);
    if (result)
        m_notices.showSuccess(u"School information updated successfully"_s);
    else
        m_notices.showError(saveFailureText(result.error(), u"Failed to update school info"_s));
    Q_EMIT saveFinished();
}

// Nothing is sent from here. Cancelling or picking a refused file leaves an earlier choice in
// place, still ready to be saved.
void SchoolInfoSection::browseLogo()
{
    const QString path = settings::chooseImageFile(this, u"Choose the school logo"_s);
    if (path.isEmpty())
        return;
    settings::ChosenImage image = settings::readImageFile(path);
    if (!image.refusal.isEmpty()) {
        m_notices.showError(image.refusal);
        return;
    }
    m_chosenLogo = std::move(image);
    showChosenLogo();
}

// Derives the button's text and the visibility of Save Logo from m_chosenLogo alone, so call it
// after each change to that value.
void SchoolInfoSection::showChosenLogo()
{
    m_browse->setText(m_chosenLogo ? m_chosenLogo->fileName : u"Browse"_s);
    m_saveLogo->setVisible(m_chosenLogo.has_value());
}

void SchoolInfoSection::saveLogo()
{
    if (!m_chosenLogo || !m_saveLogo->isEnabled())
        return;
    // Hands the coroutine its own copy of the picture, independent of m_chosenLogo.
    QCoro::connect(sendLogo(*m_chosenLogo), this, [] {});
}

// Uploads the picture, then stores the returned address as the school's logo. `failure` stays
// empty only if both steps succeed.
QCoro::Task<void> SchoolInfoSection::sendLogo(settings::ChosenImage image)
{
    QPointer<SchoolInfoSection> self(this);
    m_saveLogo->setEnabled(false);
    // Browsing is off as well, so the user cannot pick another file that the reset at the end
    // would discard.
    m_browse->setEnabled(false);
    m_saveLogo->setText(u"Uploading..."_s);
    const QString fallback = u"Failed to update logo"_s;
    const settings::UploadOutcome uploaded = co_await settings::uploadImage(m_context.api, image);
    if (!self)
        co_return;
    QString failure;
    if (uploaded.error) {
        failure = saveFailureText(*uploaded.error, fallback);
    } else if (uploaded.address.isEmpty()) {
        // The upload reported no error but gave no address either, so there is nothing to store
        // and the second request is left out.
        failure = u"Logo upload failed"_s;
    } else {
        const QJsonObject body{{u"logo"_s, uploaded.address}};
        const ApiResult saved = co_await m_context.api->put(u"/schools/update-logo"_s, QJsonValue(body));
        if (!self)
            co_return;
        if (!saved)
            failure = saveFailureText(saved.error(), fallback);
    }
    m_saveLogo->setEnabled(true);
    m_browse->setEnabled(true);
    m_saveLogo->setText(u"Save Logo"_s);
    if (failure.isEmpty()) {
        m_logo->setUrl(QUrl(uploaded.address));
        // The choice is dropped only after success, and before showChosenLogo(), which then hides
        // Save Logo and brings back the Browse text. After a failure it stays, so the same picture
        // can be sent again without browsing.
        m_chosenLogo.reset();
        showChosenLogo();
        m_notices.showSuccess(u"School logo updated successfully"_s);
    } else {
        m_notices.showError(failure);
    }
    Q_EMIT logoFinished();
}

} // namespace korvex
