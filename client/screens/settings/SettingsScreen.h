#pragma once

#include "SettingsSupport.h"

#include "shell/ScreenContext.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace korvex {

class BankDetailsSection;
class ExamSettingsSection;
class GradingSection;
class PageHeader;
class ProfileSection;
class Pulse;
class SchoolInfoSection;
class ScreenRegistry;
class SettingsNoticeArea;
class UpdatesSection;

// The settings tab: the user's profile and password, the school's profile, logo and features, its
// assessment settings, its settlement accounts and application updates, each section shown to the
// roles it belongs to, with one notice area for every section's outcome. Opening it sends every
// section's load at once; writes go straight to the service.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("settings");

    static void registerIn(ScreenRegistry &registry);

    explicit SettingsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // The ids of the sections this user is offered, in order.
    QStringList sectionIds() const;
    QString currentSection() const { return m_current; }
    void showSection(const QString &id);
    QAbstractButton *sectionButton(const QString &id) const;
    // The amber mark on "App Updates" while a release is available.
    bool isUpdateDotShown() const;

    SettingsNoticeArea *notices() const { return m_notices; }
    ProfileSection *profile() const { return m_profile; }
    SchoolInfoSection *schoolInfo() const { return m_schoolInfo; }
    ExamSettingsSection *examSettings() const { return m_examSettings; }
    GradingSection *grading() const { return m_grading; }
    BankDetailsSection *bankDetails() const { return m_bankDetails; }
    UpdatesSection *updates() const { return m_updatesSection; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildChoice();
    void showUpdateDot();
    void loadAll();

    ScreenContext m_context;
    QList<settings::Section> m_sections;
    QString m_current;
    PageHeader *m_header = nullptr;
    QButtonGroup *m_choice = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    QHash<QString, QWidget *> m_pages;
    QLabel *m_updateDot = nullptr;
    Pulse *m_updatePulse = nullptr;
    SettingsNoticeArea *m_notices = nullptr;
    ProfileSection *m_profile = nullptr;
    SchoolInfoSection *m_schoolInfo = nullptr;
    ExamSettingsSection *m_examSettings = nullptr;
    GradingSection *m_grading = nullptr;
    BankDetailsSection *m_bankDetails = nullptr;
    UpdatesSection *m_updatesSection = nullptr;
};

} // namespace korvex
