#pragma once

#include "ClassArmMatcher.h"
#include "SheetNumberFormats.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

// One spreadsheet row of a bulk admission. Cells the sheet holds as numbers are carried as their exact
// decimal text: a registration number is the student's portal login and a phone is dialled, so
// neither may turn into "2.0261e+07" on the way to the service.
struct StudentImportRow {
    QJsonValue firstName = QString();
    QJsonValue lastName = QString();
    QJsonValue middleName = QString();
    QString gender = QStringLiteral("male");
    QJsonValue registrationNumber = QString();
    QJsonValue address = QString();
    QJsonValue city = QString();
    QJsonValue state = QString();
    QString classCode;
    std::optional<QString> sectionName;
    // The matched arm itself: a level's arms share their code and section, so only the id tells
    // JSS1 B from JSS1 A. Empty when the class matched no arm.
    QString classId;
    QString classLabel; // shown in the preview, never sent
    std::optional<QJsonValue> email;
    std::optional<QJsonValue> nextOfKinEmail;
    QJsonValue nextOfKinFullname = QString();
    QJsonValue nextOfKinPhoneNumber = QString();
    QJsonValue nextOfKinRelationship = QStringLiteral("Parent");

    // "<firstName> <lastName>".
    QString name() const;
    // What the preview's class column shows: the label, else the code, else "—".
    QString previewClass() const;
    // The row as sent: every field except classLabel; absent fields left out.
    QJsonObject toPayload() const;
};

namespace studentimport {

// A number from a cell as its exact decimal text: no exponent, no lost digits ("20260950", "12.5").
QString exactText(double value);

// A row of the sheet (heading -> cell) as an import row, its class matched against the school's arms.
// `formats` tells how the sheet showed its numbers, so a phone keeps the leading zero its format showed.
StudentImportRow fromSheetRow(const OrderedRecord &row, const ClassArmMatcher &matcher,
                              const SheetNumberFormats &formats = {});
QList<StudentImportRow> fromSheet(const QList<OrderedRecord> &rows, const ClassArmMatcher &matcher,
                                  const SheetNumberFormats &formats = {});

// The rows worth sending: those with a first name, a last name and a registration number.
QList<StudentImportRow> keptRows(const QList<StudentImportRow> &rows);
// Why the kept rows cannot be sent, naming the first offending row; none when they can.
std::optional<QString> refusal(const QList<StudentImportRow> &kept);
QJsonArray payload(const QList<StudentImportRow> &kept);

} // namespace studentimport
} // namespace korvex
