#pragma once

#include <QString>

namespace korvex::test {
// The source tree root, for fixtures.
QString sourceDir();
} // namespace korvex::test
