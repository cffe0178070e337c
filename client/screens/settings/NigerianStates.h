#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvex {

// One of Nigeria's 36 states or the Federal Capital Territory, with its local government areas.
struct NigerianState {
    QString name;
    QStringList areas;
};

// The 37 in the order the address forms offer them, 774 areas in all.
const QList<NigerianState> &nigerianStates();
QStringList stateNames();

// The areas of the state with this name (compared case-insensitively); none for a name not listed.
QStringList areasOf(const QString &stateName);

} // namespace korvex
