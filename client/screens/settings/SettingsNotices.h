#pragma once

#include <QString>

namespace korvex {

// The settings screen's single notice area. Each section reports the outcome of its writes here;
// showing a notice replaces the one shown.
class SettingsNotices {
public:
    virtual ~SettingsNotices() = default;
    virtual void showSuccess(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
};

} // namespace korvex
