#pragma once

#include <QList>
#include <QString>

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
};

namespace palette {

// The fourteen commands, in palette order.
const QList<PaletteCommand> &commands();

// The commands whose title contains the text, compared case-insensitively (empty text: all).
QList<PaletteCommand> filter(const QString &text);

} // namespace palette
} // namespace korvex
