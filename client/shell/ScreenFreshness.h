#pragma once

#include "data/DataChanges.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace korvex {

struct ScreenContext;

// A screen's promise to follow what the data layer learns: it names the endpoints it shows and how
// it reads them again without a flicker (keeping selection, scroll, filters and typed work), and
// this reads it again whenever one of them changed, when the connection came back, and when the
// user asks for the page to be refreshed. Changes that arrive together are read once. While the
// screen holds work not yet saved the read waits until that work is saved or dropped.
class ScreenFreshness : public QObject {
    Q_OBJECT
public:
    using Reason = DataChanges::Reason;
    using Reload = std::function<void(Reason reason)>;
    // How long changes that arrive together are gathered into one read.
    static constexpr int kGatherMs = 40;

    // Attached to the screen and gone with it. Works without a data layer (a screen built alone in
    // a test): then only refreshNow reads the screen again.
    static ScreenFreshness *watch(QWidget *screen, const ScreenContext &context, QStringList endpoints, Reload reload);
    static ScreenFreshness *watch(QWidget *screen, DataChanges *changes, QStringList endpoints, Reload reload);
    // The screen's watcher, or null when it has none.
    static ScreenFreshness *of(const QWidget *screen);

    const QStringList &endpoints() const { return m_endpoints; }
    // "Refresh Page": read the screen again at once.
    void refreshNow();
    // Whether a change waits because the screen holds unsaved work.
    bool isHeldBack() const { return m_heldBack; }

Q_SIGNALS:
    // The screen is being read again, and why.
    void reloading(korvex::DataChanges::Reason reason);

private:
    ScreenFreshness(QWidget *screen, DataChanges *changes, QStringList endpoints, Reload reload);
    void onChanged(const DataChanges::Change &change);
    void fire();
    bool holdsUnsavedWork() const;

    QPointer<QWidget> m_screen;
    QStringList m_endpoints;
    Reload m_reload;
    QTimer m_gather;
    Reason m_reason = Reason::Refreshed;
    bool m_heldBack = false;
};

} // namespace korvex
