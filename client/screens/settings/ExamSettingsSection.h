#pragma once

#include "shell/ScreenContext.h"

#include <QWidget>

namespace korvex {

class SettingsNotices;

class ExamSettingsSection : public QWidget {
    Q_OBJECT
public:
    ExamSettingsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // Sends this section's load request; the settings screen calls it when it opens.
    void reload();

private:
    ScreenContext m_context;
    SettingsNotices &m_notices;
};

} // namespace korvex
