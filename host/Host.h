#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace korvex {

class Keychain;
class NativeHttp;
class NativeHttpCall;
class SelfUpdater;

// The answer of a host command: a JSON result, or an error text.
struct CommandResult {
    bool ok = false;
    QJsonValue value;  // meaningful when ok (null for "nothing")
    QString error;     // meaningful when !ok

    static CommandResult success(QJsonValue v = QJsonValue::Null) { return {true, std::move(v), {}}; }
    static CommandResult failure(QString e) { return {false, QJsonValue::Null, std::move(e)}; }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct NativeHttpRequest {
    QByteArray method = "GET";
    QUrl url;                         // absolute
    HeaderList headers;
    std::optional<QByteArray> body;   // none: no body is sent
};

// A release the self-update facility found: what the interface shows, and what the host needs to
// download and install it.
struct UpdateHandle {
    QString version;
    QString date;            // the manifest's pub_date
    QString body;            // the manifest's notes
    QString currentVersion;  // the running version
    QString url;             // the package for this platform
    QString signature;       // Base64 text of its minisign signature file
};

struct UpdateCheckResult {
    QString error;                        // non-empty: the check failed
    std::optional<UpdateHandle> update;   // empty: no newer release
};

struct UpdateProgress {
    enum Kind { Started, Progress, Finished } kind = Started;
    qint64 contentLength = 0;  // Started: announced size, 0 when not announced
    qint64 chunkLength = 0;    // Progress: bytes in this chunk
};

// The only door from the client to platform facilities. A client that was handed no Host runs
// "without the host" and falls back as its parts describe; tests build their own or none.
class Host : public QObject {
    Q_OBJECT
public:
    explicit Host(QObject *parent = nullptr);
    ~Host() override;

    // Host commands: "secure_set" {key, value}, "secure_get" {key}, "secure_delete" {key}.
    virtual QCoro::Task<CommandResult> invoke(QString command, QJsonObject args);

    // Native HTTP with TLS verification always on. The call object reports the response head, the
    // body in chunks and the end; cancel() stops it at any time. The caller owns the call.
    virtual std::unique_ptr<NativeHttpCall> fetch(const NativeHttpRequest &request);

    // Self-update: manifest check, then download, verify and install with progress events.
    virtual QCoro::Task<UpdateCheckResult> checkForUpdate();
    virtual QCoro::Task<QString> downloadAndInstall(UpdateHandle handle,
                                                    std::function<void(const UpdateProgress &)> onProgress);

    // Starts a new instance of the application, then quits this one. When the new instance cannot
    // be started this one keeps running and false is answered, so the user is told.
    virtual bool restart();

    // Hands an address to the operating system's default handler. Only non-empty http://, https://,
    // mailto: and tel: addresses are handed on; every other address is refused (false).
    virtual bool openExternal(const QString &address);

    Keychain *keychain() const { return m_keychain.get(); }

private:
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<NativeHttp> m_http;
    std::unique_ptr<SelfUpdater> m_updater;
};

// The address rule of external opening, shared by every widget that shows a link.
bool isExternallyOpenable(const QString &address);

} // namespace korvex
