#pragma once

#include "shell/ScreenContext.h"

#include <QWidget>

namespace korvex {

class SettingsNotices;

class GradingSection : public QWidget {
    Q_OBJECT
public:
    GradingSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // Sends this section's load request; the settings screen calls it when it opens.
    void reload();

private:
    ScreenContext m_context;
    SettingsNotices &m_notices;
};

} // namespace korvex
