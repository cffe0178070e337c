#include "StatusDump.h"

#include "AppRoot.h"
#include "CommandPalette.h"
#include "DashboardScreen.h"
#include "StatusBar.h"
#include "SummaryCard.h"
#include "TopBar.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>

#include <cstdio>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString screenName(AppRoot::Screen screen)
{
    switch (screen) {
    case AppRoot::Screen::Splash:
        return u"splash"_s;
    case AppRoot::Screen::SignIn:
        return u"sign-in"_s;
    case AppRoot::Screen::Password:
        return u"password"_s;
    case AppRoot::Screen::Workspace:
        return u"workspace"_s;
    }
    return {};
}

// Gives an empty string for a null label or one hidden inside its window. Visibility is tested
// relative to the window, so a window that is itself not shown does not blank the texts.
QString shown(const QLabel *label)
{
    return label && label->isVisibleTo(label->window()) ? label->text() : QString();
}

} // namespace

StatusDump::StatusDump(AppRoot *root, QString path, int intervalMs)
    : QObject(root), m_root(root), m_path(std::move(path))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusDump::write);
    m_timer.start();
}

QByteArray StatusDump::snapshot(const AppRoot *root)
{
    QJsonObject o{{u"screen"_s, screenName(root->screen())}};
    // Set by the host's window when a later start on the same data directory asked for it.
    if (const QWidget *window = root->window(); window && window->property("activations").isValid()) {
        o.insert(u"activations"_s, window->property("activations").toInt());
        o.insert(u"handedArguments"_s, QJsonArray::fromStringList(window->property("handedArguments").toStringList()));
    }
    if (Workspace *workspace = root->workspace(); workspace && root->screen() == AppRoot::Screen::Workspace) {
        TopBar *top = workspace->topBar();
        o.insert(u"topSchool"_s, top->schoolName());
        o.insert(u"pill"_s, top->pillText()->text());
        o.insert(u"pillBadge"_s, shown(top->pillBadge()));
        StatusBar *bar = workspace->statusBar();
        o.insert(u"statusConnection"_s, bar->connectionLabel()->text());
        o.insert(u"statusLastSync"_s, bar->lastSyncLabel()->text());
        o.insert(u"statusPending"_s, bar->pendingButton()->findChild<QLabel *>(u"pendingText"_s)->text());
        // Texts a screen marks for these runs: the label's "statusDump" property names the key.
        for (const QLabel *label : workspace->findChildren<QLabel *>()) {
            if (const QString key = label->property("statusDump").toString(); !key.isEmpty())
                o.insert(key, shown(label));
        }
        // The records the command palette searches, while it is open (it is made at its first opening,
        // as the workspace's own child: no walk of the whole window at every dump).
        if (const auto *palette = workspace->findChild<CommandPalette *>(QString(), Qt::FindDirectChildrenOnly);
            palette && palette->isVisible())
            o.insert(u"paletteRecords"_s, qint64(const_cast<CommandPalette *>(palette)->search().size()));
        if (auto *dashboard = workspace->findChild<DashboardScreen *>()) {
            QJsonObject cards;
            for (const QString &tab : {u"students"_s, u"staffs"_s, u"schoolfees"_s, u"expenses"_s}) {
                if (SummaryCard *card = dashboard->card(tab))
                    cards.insert(tab, QJsonObject{{u"figure"_s, card->figure()}, {u"badge"_s, card->badge()}});
            }
            o.insert(u"dashboard"_s, cards);
        }
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

void StatusDump::write()
{
    const QByteArray text = snapshot(m_root);
    // m_last changes only after a successful replacement, so a failed write is tried again at the
    // next tick even if the screen has not changed.
    if (text == m_last)
        return;
#ifdef Q_OS_UNIX
    // Readers need whole documents, not durable ones: a rename replaces the file in one step without
    // the wait for the disk that a saved file's commit makes on the GUI thread.
    const QString part = m_path + u".part"_s;
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return;
    // Closed before the rename so that buffered bytes are in the part file when it takes the final
    // name.
    file.close();
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(m_path).constData()) == 0)
        m_last = text;
#else
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text);
    if (file.commit())
        m_last = text;
#endif
}

} // namespace korvex
