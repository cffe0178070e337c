/*
 * Builds the settings page: a row of section buttons, one shared notice area and a page for each
 * section, with a single page visible at a time. The user decides which buttons exist, and
 * showSection() accepts only an id that has a button, so the other pages are built but cannot be
 * opened. Construction order matters: the sections take the notice area by reference, and
 * showSection() needs buttons, pages and notices in place. loadAll() then requests the data, and
 * the freshness watch later repeats all or part of that.
 */
#include "SettingsScreen.h"

#include "BankDetailsSection.h"
#include "ProfileSection.h"
#include "SchoolInfoSection.h"
#include "SettingsNoticeArea.h"
#include "UpdatesSection.h"
#include "screens/exam-settings/ExamSettingsSection.h"
// The exam section's header hands out its dialog through an inline accessor, which needs the
// dialog's full type wherever the section is built.
#include "screens/exam-settings/ExamSettingsDialog.h"
#include "screens/exam-settings/GradingSection.h"

#include "data/SessionStore.h"
#include "data/UpdateManager.h"
#include "kit/ChoiceBar.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "shell/Pulse.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

// The registry gets a factory rather than a screen, so each call builds a new one under the parent
// it is given.
void SettingsScreen::registerIn(ScreenRegistry &registry)
{
    registry.add(kScreenName, {u"settings"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new SettingsScreen(context, parent); });
}

SettingsScreen::SettingsScreen(const ScreenContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(u"settingsScreen"_s);
    // Stays null without a session or a user, and sectionsFor() then works from an empty object.
    // The sections are worked out once here, so a later change of role does not alter the buttons
    // of an open screen.
    QJsonValue user;
    if (m_context.session && m_context.session->state().user)
        user = *m_context.session->state().user;
    m_sections = settings::sectionsFor(user);

    auto *frame = new PageFrame(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    m_header = new PageHeader(u"settings"_s, u"Settings"_s,
                              u"Your profile, the school's profile and how the school runs"_s, this);
    frame->addWidget(m_header);
    frame->addWidget(buildChoice());
    // Must come before the sections below, which are handed a reference to it.
    m_notices = new SettingsNoticeArea(this);
    frame->addWidget(m_notices);

    // Every section is made, whatever the role, so each one's load goes out when the screen opens;
    // only the sections offered can be shown.
    m_profile = new ProfileSection(m_context, *m_notices, this);
    m_schoolInfo = new SchoolInfoSection(m_context, *m_notices, this);
    m_examSettings = new ExamSettingsSection(m_context, *m_notices, this);
    m_grading = new GradingSection(m_context, *m_notices, this);
    m_bankDetails = new BankDetailsSection(m_context, *m_notices, this);
    m_updatesSection = new UpdatesSection(m_context.updates, this);
    // The keys must match the ids in allSections(): the loop below looks up each id and uses the
    // page without a null check.
    m_pages = {
        {u"profile"_s, m_profile},         {u"school-info"_s, m_schoolInfo},   {u"exam-settings"_s, m_examSettings},
        {u"school-settings"_s, m_grading}, {u"bank-details"_s, m_bankDetails}, {u"updates"_s, m_updatesSection}};
    for (const settings::Section &section : settings::allSections()) {
        QWidget *page = m_pages.value(section.id);
        page->setVisible(false);
        frame->addWidget(page);
    }
    frame->addStretch();

    // The signal reports later changes only, so showUpdateDot() is also called once directly for a
    // release already found.
    if (m_context.updates)
        connect(m_context.updates, &UpdateManager::changed, this, &SettingsScreen::showUpdateDot);
    showUpdateDot();
    // The profile section has no role requirement, so its button exists for every user and this
    // call always finds it.
    showSection(u"profile"_s);
    loadAll();
    ScreenFreshness::watch(this, m_context, {u"/schools"_s, u"/school-settings"_s, u"/exam-settings"_s, u"/staff"_s},
                           [this](ScreenFreshness::Reason reason) {
                               // The forms hold what the user types: only an explicit refresh reads them again.
                               if (reason == ScreenFreshness::Reason::Refreshed) {
                                   loadAll();
                                   return;
                               }
                               // The exam settings are a list, read again on their own; the grade
                               // scale too, unless the user is editing it.
                               if (!m_context.api)
                                   return;
                               m_examSettings->reload();
                               if (!m_grading->isEditing())
                                   m_grading->reload();
                           });
}

QWidget *SettingsScreen::buildChoice()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"settingsSectionChoice"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_choice = new QButtonGroup(this);
    // Checking one button unchecks the others, which is why showSection() only has to check the
    // new one.
    m_choice->setExclusive(true);
    for (const settings::Section &section : m_sections) {
        // "&" in a button label marks a shortcut letter; the label shows it as written.
        auto *button = new QPushButton(QString(section.label).replace(u'&', u"&&"_s), bar);
        button->setObjectName(u"section-"_s + section.id);
        button->setCheckable(true);
        button->setProperty("secondary", true);
        // Takes the label as written, because the doubled "&" is only for the button's own text.
        button->setAccessibleName(section.label);
        m_choice->addButton(button);
        // Doubles as the record of what may be opened: showSection() refuses an id that is not in
        // it.
        m_buttons.insert(section.id, button);
        row->addWidget(button);
        const QString id = section.id;
        // clicked() comes from the user's press and not from setChecked(), so showSection() can
        // check the button without calling itself again.
        connect(button, &QPushButton::clicked, this, [this, id] { showSection(id); });
        if (section.id == u"updates"_s) {
            // The mark sits in the button's corner, so it does not move the label.
            m_updateDot = new QLabel(button);
            m_updateDot->setObjectName(u"updateDot"_s);
            m_updateDot->setFixedSize(8, 8);
            // The mark is in no layout, so it has to be placed again whenever the button changes
            // size; eventFilter() does that.
            button->installEventFilter(this);
            m_updateDot->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_updateDot->setToolTip(u"An update is available"_s);
            m_updatePulse = new Pulse(m_updateDot);
        }
    }
    choicebar::join(m_choice->buttons());
    row->addStretch();
    return bar;
}

bool SettingsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the mark 5 pixels from the top and right edges: on a button 120 wide, the 8-pixel mark
    // goes to x = 120 - 8 - 5 = 107.
    if (m_updateDot && watched == m_updateDot->parent() && event->type() == QEvent::Resize)
        m_updateDot->move(m_updateDot->parentWidget()->width() - m_updateDot->width() - 5, 5);
    return QWidget::eventFilter(watched, event);
}

QStringList SettingsScreen::sectionIds() const
{
    QStringList ids;
    for (const settings::Section &section : m_sections)
        ids.append(section.id);
    return ids;
}

void SettingsScreen::showSection(const QString &id)
{
    // An unknown id, or one this user is not offered, leaves the current section and its notice as
    // they are.
    if (!m_buttons.contains(id))
        return;
    // A kept notice speaks of the section it was given in.
    if (id != m_current && m_notices->isKept())
        m_notices->clear();
    // Set after the comparison above, which needs the section being left; choosing the same
    // section again therefore keeps its notice.
    m_current = id;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        it.value()->setVisible(it.key() == id);
    m_buttons.value(id)->setChecked(true);
}

QAbstractButton *SettingsScreen::sectionButton(const QString &id) const
{
    // Null for a section this user is not offered.
    return m_buttons.value(id);
}

bool SettingsScreen::isUpdateDotShown() const
{
    // isHidden() reads the mark's own setting. isVisible() would also be false whenever the screen
    // around it is not showing.
    return m_updateDot && !m_updateDot->isHidden();
}

void SettingsScreen::showUpdateDot()
{
    if (!m_updateDot)
        return;
    const bool available = m_context.updates && m_context.updates->state().status == UpdateManager::Status::Available;
    m_updateDot->setVisible(available);
    m_updatePulse->setWanted(available);
}

void SettingsScreen::loadAll()
{
    // Without a client nothing is requested and the sections stay as they were built.
    if (!m_context.api)
        return;
    // The loads are started without waiting for one another, so a slow one does not hold up the
    // rest. The empty callback is there because nothing here depends on when they finish.
    QCoro::connect(m_profile->load(), this, [] {});
    QCoro::connect(m_schoolInfo->load(), this, [] {});
    QCoro::connect(m_bankDetails->load(), this, [] {});
    m_examSettings->reload();
    m_grading->reload();
}

} // namespace korvex
