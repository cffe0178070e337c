/*
 * Reads the fixture root from an environment variable; unset gives a null string.
 */
#include "TestSupport.h"

#include <QtGlobal>

namespace korvex::test {
QString sourceDir()
{
    return qEnvironmentVariable("KORVEX_SOURCE_DIR");
}
} // namespace korvex::test
