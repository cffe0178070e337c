#include "BusyButton.h"

#include "ShellStyle.h"

#include <QAbstractButton>

namespace korvex::busybutton {

namespace {
constexpr char kBusy[] = "busy";
}

bool start(QAbstractButton *button, const QString &iconName)
{
    if (!button || isBusy(button))
        return false;
    button->setProperty(kBusy, true);
    // A button drawn without an icon shows nothing turning; it still takes no second press.
    if (!button->icon().isNull()) {
        shellstyle::setTintedIcon(button, iconName, button->iconSize().width());
        shellstyle::setSpinning(button, true);
    }
    return true;
}

void stop(QAbstractButton *button)
{
    if (!button || !isBusy(button))
        return;
    button->setProperty(kBusy, false);
    shellstyle::setSpinning(button, false);
}

bool isBusy(const QAbstractButton *button)
{
    return button && button->property(kBusy).toBool();
}

} // namespace korvex::busybutton
