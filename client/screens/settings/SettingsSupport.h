#pragma once

#include "data/ApiTypes.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex::settings {

// One section of the settings screen.
struct Section {
    QString id;
    QString label;
};

// Every section, in the order the screen lists them.
const QList<Section> &allSections();

// The sections this user may open: a universal director counts as a director, otherwise the
// lower-cased staffType decides; extra permissions do not open sections.
QList<Section> sectionsFor(const QJsonValue &user);

// The role the section choice is made for.
QString sectionRole(const QJsonValue &user);

// A load that failed only leaves its section with defaults; the reason goes to the log.
void logLoadFailure(const QString &path, const ApiError &error);

// The first letter in capitals ("teacher" -> "Teacher").
QString capitalised(const QString &text);

} // namespace korvex::settings
