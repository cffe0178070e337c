/*
 * A bare settings panel that keeps its own copy of the screen context and refers to notices that
 * must outlive it.
 */
#include "ExamSettingsSection.h"

#include "SettingsNotices.h"
#include "shell/ScreenContext.h"

namespace korvex {

ExamSettingsSection::ExamSettingsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(QStringLiteral("ExamSettingsSection"));
}

void ExamSettingsSection::reload() {}

} // namespace korvex
