#pragma once

#include "shell/ScreenRegistry.h"

namespace korvex {

// Every screen of the workspace, by the tab ids it serves. A tab id that no screen serves shows the
// dashboard, so a screen appears in the application by adding its line to this catalogue.
ScreenRegistry screenCatalogue();

} // namespace korvex
