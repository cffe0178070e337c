/*
 * Converts the general settings between the service's JSON record and the form's struct: reading
 * falls back to a usable value for what it can't accept, and writing sends the four fields as one
 * body.
 */
#include "GradingSettings.h"

#include "data/Json.h"

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

GeneralSettings GeneralSettings::fromRecord(const QJsonObject &record)
{
    GeneralSettings s;
    // Any count but 3 is the two-column sheet, as the score sheets read it.
    s.noOfCa = json::toNumber(record.value(u"noOfCa"_s)) == 3 ? 3 : 2;
    if (record.contains(u"hasBranches"_s))
        s.hasBranches = json::truthy(record.value(u"hasBranches"_s));
    // A fraction is cut off, so 2.7 becomes 2; zero, negatives and non-finite numbers keep the
    // default 3.
    const double branches = json::toNumber(record.value(u"numberOfBranches"_s));
    if (record.contains(u"numberOfBranches"_s) && std::isfinite(branches) && branches >= 1)
        s.numberOfBranches = int(branches);
    const QString method = record.value(u"rankingMethod"_s).toString().trimmed();
    // Only the first letter is raised: "average" matches "Average", while any other non-empty
    // spelling, "AVERAGE" included, becomes "Position".
    if (!method.isEmpty()) {
        const QString shown = method.left(1).toUpper() + method.mid(1);
        s.rankingMethod = shown == u"Average"_s ? shown : u"Position"_s;
    }
    return s;
}

QJsonObject GeneralSettings::toBody() const
{
    return {{u"noOfCa"_s, noOfCa},
            {u"hasBranches"_s, hasBranches},
            {u"numberOfBranches"_s, numberOfBranches},
            {u"rankingMethod"_s, rankingMethod.toLower()}};
}

} // namespace korvex
