#pragma once

#include "PaletteCommands.h"
#include "PaletteSearch.h"

#include <QHash>

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace korvex {
class SessionStore;

class OfflineCache;
class ShellSync;
class TabStore;

// The command palette: a dimmed overlay over its parent holding a search field, the commands whose
// title or sidebar name contains the typed text, and the students, staff, classes and subjects of the
// device's copy that match it (PaletteSearch), each opening what it names. Opened and closed through the tab store's
// palette flag; the typed text stays between openings. A press on the backdrop closes it; presses in the panel do not.
class CommandPalette : public QWidget {
    Q_OBJECT
public:
    CommandPalette(TabStore *tabs, ShellSync *sync, QWidget *parent);

    // Where records are found: the device's copy of the lists, read again at every opening.
    void setSearchSource(const OfflineCache *cache);
    // The signed-in member, whose role settles which commands are offered.
    void setSession(const SessionStore *session) { m_session = session; }
    PaletteSearch &search() { return m_records; }

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    QFrame *panel() const { return m_panel; }
    // The titles listed now, in order.
    QStringList shownTitles() const;

    // Runs a command as a click on its row would.
    void run(const PaletteCommand &command);

Q_SIGNALS:
    // A command opened a screen (or a record on one): the keyboard belongs there now.
    void screenOpened();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(bool open);
    void refilter();
    void runRow(QListWidgetItem *item);
    void place();
    QWidget *makeRow(const PaletteCommand &command);

    TabStore *m_tabs;
    const SessionStore *m_session = nullptr;
    ShellSync *m_sync;
    QFrame *m_panel;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_empty;
    QList<PaletteCommand> m_shown;
    const OfflineCache *m_cache = nullptr;
    PaletteSearch m_records;
    QHash<QString, PaletteSearch::Hit> m_hits; // the shown records' rows, by command id
    bool m_built = false;
};

} // namespace korvex
