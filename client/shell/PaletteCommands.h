#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex {

// One command of the command palette: a navigation row opens its tab with the given title; the
// sync action pushes pending changes and then runs one sync-down pass.
struct PaletteCommand {
    enum class Kind { Navigate, Sync };
    QString id;
    QString title;
    QString category; // "Navigation" or "Action"
    QString icon;
    Kind kind = Kind::Navigate;
    QString tabId;
    QString tabTitle;
    QStringList aliases = {}; // other names it is found by: the sidebar's label of its screen
    QJsonObject request = {}; // handed to the screen it opens (one student's profile); empty for none
};

namespace palette {

// The commands, in palette order: the fixed ones, then a command for every sidebar screen that none of
// them opens, then the workspace's quick actions.
const QList<PaletteCommand> &commands();

// The commands whose title or another name contains the text, compared case-insensitively (empty
// text: all).
QList<PaletteCommand> filter(const QString &text);

// Whether the staff member is offered the command: a screen only when they can use it (the service
// gives them its lists), an action only when they may also do what it starts. An unknown member (no
// profile yet) is offered everything, and the service decides.
bool offeredTo(const PaletteCommand &command, const std::optional<QJsonObject> &staff);

} // namespace palette
} // namespace korvex
