#pragma once

#include <QString>

namespace korvex::assets {
// Registers the embedded Poppins faces with the font database and makes Poppins the application
// font (with the platform's sans-serif as fallback). Returns the number of faces loaded.
int loadFonts();
// The embedded style sheet text.
QString styleSheet();
} // namespace korvex::assets
