#pragma once

#include <QObject>
#include <QUrl>

namespace korvex {

class Host;

// Opens payment checkout pages, attachments and other addresses in the system's own handler (browser,
// mail, telephone), never inside the application. Only http, https, mailto and tel addresses are handed
// on; anything else (file:, javascript:, custom schemes) is refused and the caller says so. Without a
// host (unit tests) nothing opens. Tests subclass it to record what would have opened.
class LinkOpener : public QObject {
    Q_OBJECT
public:
    explicit LinkOpener(Host *host, QObject *parent = nullptr);

    // True when the address was handed to the system's handler.
    virtual bool open(const QUrl &url);

    static bool isAllowed(const QUrl &url);

private:
    Host *m_host;
};

} // namespace korvex
