#pragma once

#include <QString>

namespace korvex::sandbox {

class DocumentStore;
class TokenStore;

struct SandboxOptions {
    quint16 port = 8787;
    int controlPort = -1; // -1: no controls
    QString dataFile;     // empty: a fresh temporary file
    QString seed;         // "demo" or empty
    int students = 0;     // with the demo seed of an empty file: grow the school to this many students
    QString demoPassword = QStringLiteral("sandbox-pass-1");
    int tokenTtlSeconds = 3600;
};

// What route handlers share.
struct Services {
    DocumentStore &store;
    TokenStore &tokens;
    const SandboxOptions &options;
};

} // namespace korvex::sandbox
