#pragma once

#include <QString>

namespace korvex::config {

// The service's API base address: a build setting, and in development builds the
// KORVEX_API_BASE_URL environment variable when set.
QString apiBaseUrl();

// Where local storage and the offline cache live: the application data directory, or in
// development builds KORVEX_DATA_DIR when set. The directory is created when missing.
QString dataDir();

} // namespace korvex::config
