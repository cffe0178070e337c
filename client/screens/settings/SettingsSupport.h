#pragma once

#include "data/ApiTypes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QLabel;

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

// The body of a load's answer when the section may show it: a failure is logged (and the section keeps
// its defaults), and another request's offline copy is never shown as this record.
std::optional<QJsonValue> usableAnswer(const QString &path, const ApiResult &result);

// A member as text: strings as they are, numbers written out, anything else empty.
QString textOf(const QJsonObject &o, const QString &key);

// The label with a style-sheet flag set ("cardTitle", "hint"...).
QLabel *styled(QLabel *label, const char *property);

// The first letter in capitals ("teacher" -> "Teacher").
QString capitalised(const QString &text);

} // namespace korvex::settings
