#pragma once

#include <QString>

#include <optional>

namespace korvex::config {

// The service's API base address: a build setting, and in development builds the
// KORVEX_API_BASE_URL environment variable when set.
QString apiBaseUrl();

// Why an address cannot be the service's: not an absolute http(s) address, or (requireHttps, as in
// a release build) not https. Nothing when it can.
std::optional<QString> addressProblem(const QString &address, bool requireHttps);
// True in a release build, which takes only an https service address.
bool requiresHttps();

// Where local storage and the offline cache live: the application data directory, or in
// development builds KORVEX_DATA_DIR when set. The directory is created when missing.
QString dataDir();

} // namespace korvex::config
