#pragma once

#include "ClassArmMatcher.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace korvex {

// One spreadsheet row of a bulk admission. Cells keep the value the reader gave (text or number).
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

// A row of the sheet (heading -> cell) as an import row, its class matched against the school's arms.
StudentImportRow fromSheetRow(const OrderedRecord &row, const ClassArmMatcher &matcher);
QList<StudentImportRow> fromSheet(const QList<OrderedRecord> &rows, const ClassArmMatcher &matcher);

// The rows worth sending: those with a first name, a last name and a registration number.
QList<StudentImportRow> keptRows(const QList<StudentImportRow> &rows);
// Why the kept rows cannot be sent, naming the first offending row; none when they can.
std::optional<QString> refusal(const QList<StudentImportRow> &kept);
QJsonArray payload(const QList<StudentImportRow> &kept);

} // namespace studentimport
} // namespace korvex
