#pragma once

#include "core/ApiService.h"
#include "core/Controls.h"
#include "core/DocumentStore.h"
#include "core/Services.h"
#include "core/TokenStore.h"
#include "http/HttpEndpoint.h"

#include <QTemporaryDir>

#include <memory>

namespace korvex::sandbox {

// The running service: its store, the API listener and, with a control port, the test controls.
class SandboxApp {
public:
    explicit SandboxApp(SandboxOptions options);
    ~SandboxApp();

    bool start(QString *error);
    void printBanner() const;

private:
    bool openStore(QString *error);

    SandboxOptions m_options;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    DocumentStore m_store;
    std::unique_ptr<TokenStore> m_tokens;
    std::unique_ptr<Controls> m_controls;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<HttpEndpoint> m_apiEndpoint;
    std::unique_ptr<HttpEndpoint> m_controlEndpoint;
};

} // namespace korvex::sandbox
