#pragma once

#include <QJsonObject>
#include <QString>

namespace korvex {

// The school-wide settings of the general settings card, as the form holds them.
struct GeneralSettings {
    int noOfCa = 2; // the score sheets support 2 or 3 CA columns
    bool hasBranches = true;
    int numberOfBranches = 3;
    QString rankingMethod = QStringLiteral("Position"); // "Position" or "Average"

    // From a school-settings record; missing fields keep the defaults above.
    static GeneralSettings fromRecord(const QJsonObject &record);
    // The body the service takes: numbers as numbers, the ranking method in lower case.
    QJsonObject toBody() const;

    bool operator==(const GeneralSettings &) const = default;
};

} // namespace korvex
