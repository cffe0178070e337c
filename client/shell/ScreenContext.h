#pragma once

namespace korvex {

class ApiClient;
class DataLayer;
class LinkOpener;
class MutationQueue;
class NetworkMonitor;
class OfflineCache;
class PrintHost;
class RemoteImageLoader;
class SchoolStore;
class SessionStore;
class ShellSync;
class TabStore;
class UpdateManager;

// What a screen is handed when the workspace creates it: the application's stores, made once by the
// root. Nothing here is owned by the screen; every pointer outlives every screen.
struct ScreenContext {
    DataLayer *data = nullptr;
    SessionStore *session = nullptr;
    SchoolStore *school = nullptr;
    MutationQueue *queue = nullptr;
    ApiClient *api = nullptr;   // the main client (token, offline cache, offline mode)
    ApiClient *plain = nullptr; // no interception
    OfflineCache *cache = nullptr;
    NetworkMonitor *network = nullptr;
    TabStore *tabs = nullptr;
    ShellSync *sync = nullptr; // push pending changes, sync-down passes
    UpdateManager *updates = nullptr;
    // Made with the workspace; null in unit tests that build a screen alone, so screens check.
    LinkOpener *links = nullptr;        // checkout pages and attachments, in the system browser
    RemoteImageLoader *images = nullptr; // logos and pictures, without the token, kept on the device
    PrintHost *printer = nullptr;        // receipts and report cards
};

} // namespace korvex
