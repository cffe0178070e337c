/*
 * Shows the school's general settings and its grading scale as two cards that save to the same
 * endpoint. load() puts the service's answer into m_loaded, the general form and the scale editor,
 * and the saves stay disabled until it has succeeded once. saveSettings() posts the form, while
 * saveScale() posts m_loaded with the bands added, so edits in progress on the first card do not
 * slip into it. Both go through send(), which lets one save run at a time, reports in the notices
 * and then loads again.
 */
#include "GradingSection.h"

#include "ExamSettingsRecords.h"
#include "GradeScaleEditor.h"
#include "screens/settings/SettingsNotices.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/SchoolStore.h"
#include "kit/ErrorBanner.h"
#include "kit/ErrorText.h"
#include "kit/Grading.h"
#include "kit/Icons.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QFrame *card(QWidget *parent)
{
    auto *c = new QFrame(parent);
    c->setProperty("card", true);
    return c;
}

// A field caption; required ones carry a red asterisk.
QWidget *caption(const QString &text, bool required, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto *label = new QLabel(text, box);
    label->setProperty("fieldLabel", true);
    layout->addWidget(label);
    if (required) {
        auto *star = new QLabel(u"*"_s, box);
        star->setProperty("status", u"bad"_s);
        layout->addWidget(star);
    }
    layout->addStretch();
    return box;
}

// A field that reads as text until the card is edited, then as its input.
QStackedWidget *readOrEdit(QWidget *input, QLabel *&value, QWidget *parent)
{
    // The page order is fixed by setEditing(): 0 is the text, 1 the input. The label comes back
    // through the reference so that showValues() can fill it.
    auto *stack = new QStackedWidget(parent);
    value = new QLabel(stack);
    value->setObjectName(u"generalSettingValue"_s);
    // The value may come from the service, so markup in it is shown as it is.
    value->setTextFormat(Qt::PlainText);
    QFont strong = value->font();
    strong.setWeight(QFont::DemiBold);
    value->setFont(strong);
    // At least as tall as the input, so the card does not jump when it switches to editing.
    value->setMinimumHeight(input->sizeHint().height());
    value->setContentsMargins(2, 0, 0, 0);
    stack->addWidget(value);
    stack->addWidget(input);
    return stack;
}

// Keeps the order of the bands, which read() has already checked to run from the highest minimum
// down.
QJsonArray bandsJson(const QList<GradeBand> &bands)
{
    QJsonArray out;
    for (const GradeBand &b : bands)
        out.append(QJsonObject{{u"grade"_s, b.grade}, {u"minScore"_s, b.minScore}, {u"remark"_s, b.remark}});
    return out;
}

} // namespace

GradingSection::GradingSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(u"GradingSection"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto *top = card(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(20, 16, 20, 16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(u"School Settings"_s, top);
    title->setProperty("cardTitle", true);
    auto *line = new QLabel(u"Manage your school configuration and branches"_s, top);
    line->setProperty("cardMuted", true);
    titles->addWidget(title);
    titles->addWidget(line);
    topLayout->addLayout(titles, 1);
    auto *tab = new QPushButton(icon(u"settings"_s), u"General Settings"_s, top);
    tab->setObjectName(u"generalSettingsTab"_s);
    tab->setProperty("secondary", true);
    tab->setCheckable(true);
    tab->setChecked(true);
    topLayout->addWidget(tab, 0, Qt::AlignVCenter);
    outer->addWidget(top);

    m_error = new ErrorBanner(this);
    outer->addWidget(m_error);

    auto *cards = new QBoxLayout(QBoxLayout::LeftToRight);
    m_cards = cards;
    cards->setSpacing(12);
    cards->addWidget(buildGeneralCard(), 2);
    cards->addWidget(buildScaleCard(), 3);
    outer->addLayout(cards);
    outer->addStretch();

    // Fills the form with defaults so it is never blank. m_loaded stays empty, which is why
    // setEditing() below leaves the save buttons disabled.
    showSettings(GeneralSettings());
    setEditing(false);
    // The editor's first rows were made before rowsChanged was connected, so the first tab order
    // has to be set by hand.
    orderFocus();
}

QWidget *GradingSection::buildGeneralCard()
{
    QFrame *c = card(this);
    c->setObjectName(u"generalSettingsCard"_s);
    auto *layout = new QVBoxLayout(c);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(u"General Settings"_s, c);
    title->setProperty("cardTitle", true);
    head->addWidget(title, 1);
    m_edit = new QPushButton(c);
    m_edit->setObjectName(u"editGeneralSettings"_s);
    m_edit->setProperty("secondary", true);
    head->addWidget(m_edit);
    layout->addLayout(head);
    auto *text = new QLabel(u"Configure school-wide settings and preferences here."_s, c);
    text->setProperty("cardMuted", true);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(6);
    m_ca = new QComboBox(c);
    m_ca->setObjectName(u"numberOfCa"_s);
    // Score sheets have two or three CA columns; nothing else can be set.
    m_ca->addItem(u"2"_s, 2);
    m_ca->addItem(u"3"_s, 3);
    m_hasBranches = new QCheckBox(u"Has Branches"_s, c);
    m_hasBranches->setObjectName(u"hasBranches"_s);
    m_branchCount = new QSpinBox(c);
    m_branchCount->setObjectName(u"numberOfBranches"_s);
    m_branchCount->setRange(1, 999);
    m_ranking = new QComboBox(c);
    m_ranking->setObjectName(u"rankingMethod"_s);
    // These texts are also the values: formSettings() sends the chosen text as rankingMethod and
    // showSettings() finds it by text. Rewording or translating an entry changes what is saved.
    m_ranking->addItems({u"Position"_s, u"Average"_s});
    // setEditing() flips these three stacks together. The check box is not among them; it stays in
    // view and is only enabled or disabled.
    m_stacks = {readOrEdit(m_ca, m_caValue, c), readOrEdit(m_branchCount, m_branchValue, c),
                readOrEdit(m_ranking, m_rankingValue, c)};
    form->addRow(caption(u"Number of CA"_s, true, c), m_stacks.at(0));
    form->addRow(m_hasBranches);
    form->addRow(caption(u"Number of Branches"_s, true, c), m_stacks.at(1));
    form->addRow(caption(u"Ranking Method"_s, false, c), m_stacks.at(2));
    // Connected after the items were added and the labels made, because adding the first item to a
    // combo box already emits currentIndexChanged and showValues() writes to all three labels.
    connect(m_ca, &QComboBox::currentIndexChanged, this, &GradingSection::showValues);
    connect(m_branchCount, &QSpinBox::valueChanged, this, &GradingSection::showValues);
    connect(m_ranking, &QComboBox::currentIndexChanged, this, &GradingSection::showValues);
    layout->addLayout(form);

    m_editActions = new QWidget(c);
    auto *actions = new QHBoxLayout(m_editActions);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->addStretch();
    m_cancel = new QPushButton(u"Cancel"_s, m_editActions);
    m_cancel->setObjectName(u"cancelGeneralSettings"_s);
    m_cancel->setProperty("secondary", true);
    m_saveSettings = new QPushButton(u"Save Settings"_s, m_editActions);
    m_saveSettings->setObjectName(u"saveGeneralSettings"_s);
    m_saveSettings->setProperty("primary", true);
    actions->addWidget(m_cancel);
    actions->addWidget(m_saveSettings);
    layout->addWidget(m_editActions);
    layout->addStretch();

    // One button both starts and cancels editing; m_editing decides which, and setEditing()
    // changes its icon and tip to match.
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (m_editing)
            cancelEditing();
        else
            setEditing(true);
    });
    connect(m_cancel, &QPushButton::clicked, this, &GradingSection::cancelEditing);
    connect(m_saveSettings, &QPushButton::clicked, this, &GradingSection::saveSettings);
    return c;
}

QWidget *GradingSection::buildScaleCard()
{
    QFrame *c = card(this);
    c->setObjectName(u"gradingScaleCard"_s);
    auto *layout = new QVBoxLayout(c);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(u"Grading scale"_s, c);
    title->setProperty("cardTitle", true);
    layout->addWidget(title);
    auto *text = new QLabel(u"The grade each total score gets on report cards. The lowest grade must start at 0."_s, c);
    text->setProperty("cardMuted", true);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_scale = new GradeScaleEditor(c);
    layout->addWidget(m_scale);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    m_standard = new QPushButton(icon(u"rotate-cw"_s), u"Use standard scale"_s, c);
    m_standard->setObjectName(u"useStandardScale"_s);
    m_standard->setProperty("secondary", true);
    m_saveScale = new QPushButton(u"Save grading scale"_s, c);
    m_saveScale->setObjectName(u"saveGradingScale"_s);
    m_saveScale->setProperty("primary", true);
    actions->addWidget(m_standard);
    actions->addWidget(m_saveScale);
    layout->addLayout(actions);
    layout->addStretch();
    connect(m_saveScale, &QPushButton::clicked, this, [this] { saveScale(false); });
    // Saves at once: the standard scale is not first put into the rows for the user to confirm.
    connect(m_standard, &QPushButton::clicked, this, [this] { saveScale(true); });
    connect(m_scale, &GradeScaleEditor::rowsChanged, this, &GradingSection::orderFocus);
    // Enter obeys the state of the button, so it does nothing before the settings are loaded or
    // while a save runs.
    connect(m_scale, &GradeScaleEditor::submitRequested, this, [this] {
        if (m_saveScale->isEnabled())
            saveScale(false);
    });
    return c;
}

void GradingSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Side by side the scale's remarks get too narrow below this width: the cards stack.
    m_cards->setDirection(width() < kSideBySideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// Rows made after the buttons would otherwise be reached last.
void GradingSection::orderFocus()
{
    // The scale's rows come from focusOrder() at the time of the call, so this must run again
    // after rows are added, removed or replaced; rowsChanged sees to that.
    QList<QWidget *> order{m_edit, m_ca, m_hasBranches, m_branchCount, m_ranking, m_cancel, m_saveSettings};
    order += m_scale->focusOrder();
    order << m_standard << m_saveScale;
    // Each call places one widget right after the one before it, so the chain has to be built from
    // front to back.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void GradingSection::reload()
{
    QCoro::connect(load(), this, [] {});
}

QString GradingSection::loadError() const
{
    return m_error->message();
}

GeneralSettings GradingSection::formSettings() const
{
    GeneralSettings s;
    // Reads the number stored with the item, not its text.
    s.noOfCa = m_ca->currentData().toInt();
    s.hasBranches = m_hasBranches->isChecked();
    s.numberOfBranches = m_branchCount->value();
    s.rankingMethod = m_ranking->currentText();
    return s;
}

void GradingSection::showSettings(const GeneralSettings &s)
{
    // findData() gives -1 for a value not offered, and max() turns that into the first entry: a
    // count of 4 would show as 2. The ranking method below is treated the same way.
    m_ca->setCurrentIndex(std::max(0, m_ca->findData(s.noOfCa)));
    m_hasBranches->setChecked(s.hasBranches);
    // The spin box limits the value to 1 to 999, so a stored 0 shows as 1 and would be saved as 1.
    m_branchCount->setValue(s.numberOfBranches);
    m_ranking->setCurrentIndex(std::max(0, m_ranking->findText(s.rankingMethod)));
    // Needed although the inputs signal changes: setting the value an input already has emits
    // nothing, and the labels would stay empty after the first call.
    showValues();
}

void GradingSection::showValues()
{
    m_caValue->setText(m_ca->currentText());
    m_branchValue->setText(QString::number(m_branchCount->value()));
    m_rankingValue->setText(m_ranking->currentText());
}

// Switches the view only and leaves the values alone; cancelEditing() puts those back separately.
// It also ends in updateButtons(), so the save buttons match m_loaded and m_saving.
void GradingSection::setEditing(bool editing)
{
    m_editing = editing;
    m_hasBranches->setEnabled(editing);
    for (QStackedWidget *stack : m_stacks)
        stack->setCurrentIndex(editing ? 1 : 0);
    m_edit->setIcon(icon(editing ? u"x"_s : u"pencil"_s));
    m_edit->setToolTip(editing ? u"Cancel Edit"_s : u"Edit Settings"_s);
    m_edit->setAccessibleName(m_edit->toolTip());
    m_editActions->setVisible(editing);
    // Editing starts in the first field; on leaving, the focus is not moved by this method.
    if (editing)
        m_ca->setFocus();
    updateButtons();
}

// Cancel drops the edits: the read-only card shows what the service holds, never values nobody saved.
void GradingSection::cancelEditing()
{
    setEditing(false);
    // Before the first successful load there is nothing to go back to, so the defaults are shown
    // again.
    showSettings(m_loaded.value_or(GeneralSettings()));
}

void GradingSection::updateButtons()
{
    // Without m_loaded the form holds only defaults, and saving them would overwrite the school's
    // real settings. All three buttons wait for a running save because their posts go to the same
    // record.
    const bool ready = m_loaded.has_value() && !m_saving;
    m_saveSettings->setEnabled(ready);
    m_saveScale->setEnabled(ready);
    m_standard->setEnabled(ready);
}

QCoro::Task<void> GradingSection::load()
{
    QPointer<GradingSection> self(this);
    const quint64 ticket = m_loads.next();
    QCoro::Task<ApiResult> request = m_context.api->get(u"/school-settings"_s);
    const ApiResult result = co_await std::move(request);
    // An answer overtaken by a later load is dropped without emitting loaded(). self is tested
    // first, since m_loads belongs to the section.
    if (!self || !m_loads.isLatest(ticket))
        co_return;
    const QJsonValue payload = result ? json::payload(result.response().data) : QJsonValue();
    // Another request's answer kept on this computer is no ground for a form that saves.
    if (!result || isApproximateAnswer(result) || !payload.isObject()) {
        // Tells three cases apart: a stored answer to another request, an answer that is no
        // object, and a failed request with its own text.
        const QString message = result ? (isApproximateAnswer(result)
                                              ? u"The school settings saved on this computer are not this school's."_s
                                              : u"The service sent no school settings."_s)
                                       : serviceOrOwnMessage(result.error(), u"Failed to load school settings"_s);
        qWarning().noquote() << "Failed to load /school-settings:" << message;
        m_error->setMessage(u"Could not load the school settings: "_s + message);
        // m_loaded keeps its former value here, so after an earlier success the forms can still be
        // saved, while a failed first load leaves them disabled.
        updateButtons();
        Q_EMIT loaded(false);
        co_return;
    }
    m_error->clear();
    const QJsonObject record = payload.toObject();
    // Taken over even during editing, so Cancel goes back to the newest settings from the service.
    m_loaded = GeneralSettings::fromRecord(record);
    // A load that ends while the user is typing must not replace the edits.
    if (!m_editing)
        showSettings(*m_loaded);
    // A record without usable bands stands for the standard scale, which is also what a school
    // sees after saveScale(true) has sent null.
    const QList<GradeBand> bands = gradeBandsFromSettings(record);
    m_scale->setBands(bands.isEmpty() ? standardGradeBands() : bands);
    updateButtons();
    Q_EMIT loaded(true);
}

void GradingSection::saveSettings()
{
    // Checked again here, so that a call that does not come from the disabled button cannot send
    // defaults or a second save.
    if (!m_loaded || m_saving)
        return;
    QCoro::connect(send(formSettings().toBody(), Save::General), this, [] {});
}

void GradingSection::saveScale(bool standard)
{
    if (!m_loaded || m_saving)
        return;
    // The general settings go as the service holds them: edits left with Cancel are not saved here.
    QJsonObject body = m_loaded->toBody();
    if (standard) {
        // A null in place of a list of bands marks the reset. The rows are not read on this path,
        // so an unfinished row cannot block it.
        body.insert(u"gradeBands"_s, QJsonValue::Null);
    } else {
        const GradeScaleEditor::Reading reading = m_scale->read();
        // Nothing is sent for rows that cannot be saved; read() has put its reason in the error,
        // and that sentence is the notice.
        if (!reading.error.isEmpty()) {
            m_notices.showError(reading.error);
            Q_EMIT writeFinished(false);
            return;
        }
        body.insert(u"gradeBands"_s, bandsJson(reading.bands));
    }
    QCoro::connect(send(body, standard ? Save::Standard : Save::Scale), this, [] {});
}

// Shared by the three saves. The body is a copy owned by the coroutine, so it is still there after
// the co_await, when the general save reads it again.
QCoro::Task<void> GradingSection::send(QJsonObject body, Save kind)
{
    QPointer<GradingSection> self(this);
    QPushButton *button = kind == Save::General ? m_saveSettings : kind == Save::Scale ? m_saveScale : m_standard;
    // Taken before the text changes. Callers refuse to start while m_saving is set, so this cannot
    // pick up "Saving..." as the text to restore.
    const QString idle = button->text();
    m_saving = true;
    button->setText(u"Saving..."_s);
    updateButtons();
    QCoro::Task<ApiResult> request = m_context.api->post(u"/school-settings"_s, QJsonValue(body));
    const ApiResult result = co_await std::move(request);
    if (!self)
        co_return;
    // Reset before updateButtons(), which would otherwise keep the buttons disabled after the
    // save.
    m_saving = false;
    button->setText(idle);
    updateButtons();
    // m_loaded and the editing state are left as they were, so the user can correct the input and
    // save again, or cancel.
    if (!result) {
        const QString fallback =
            kind == Save::General ? u"Failed to save school settings"_s : u"Failed to save grading scale"_s;
        m_notices.showError(saveFailureText(result.error(), fallback));
        Q_EMIT writeFinished(false);
        co_return;
    }
    if (kind == Save::General) {
        // Taken from the body just sent, without waiting for the reload: a scale save or a Cancel
        // right after this already works with the new settings.
        m_loaded = GeneralSettings::fromRecord(body);
        m_notices.showSuccess(u"School settings updated successfully"_s);
        setEditing(false);
    } else {
        m_notices.showSuccess(kind == Save::Scale ? u"Grading scale saved"_s
                                                  : u"Grading reset to the standard scale"_s);
    }
    // Fetches the record again, so that the scale's rows also show what the service now holds.
    reload();
    // Score sheets and report cards read the CA count and the bands from the school context.
    if (m_context.school)
        QCoro::connect(m_context.school->fetchSettings(), m_context.school, [](int) {});
    // Reports the save alone; the reload and the school context's fetch may still be under way,
    // and loaded() tells when the reload is done.
    Q_EMIT writeFinished(true);
}

} // namespace korvex
