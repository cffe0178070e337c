/*
 * A plain settings widget holding a copied screen context and a reference to notices owned
 * elsewhere, named for lookup.
 */
#include "GradingSection.h"

#include "SettingsNotices.h"
#include "shell/ScreenContext.h"

namespace korvex {

GradingSection::GradingSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(QStringLiteral("GradingSection"));
}

void GradingSection::reload() {}

} // namespace korvex
