#pragma once

#include "screens/settings/SettingsNotices.h"

#include <QStringList>

namespace korvex::test {

// The settings screen's notice area as a list of what the sections reported, newest last.
class RecordingNotices : public SettingsNotices {
public:
    void showSuccess(const QString &text) override
    {
        successes.append(text);
        last = text;
        lastWasError = false;
    }
    void showError(const QString &text) override
    {
        errors.append(text);
        last = text;
        lastWasError = true;
    }
    void clear()
    {
        successes.clear();
        errors.clear();
        last.clear();
        lastWasError = false;
    }

    QStringList successes;
    QStringList errors;
    QString last;
    bool lastWasError = false;
};

} // namespace korvex::test
