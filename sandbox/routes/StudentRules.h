#pragma once

#include "core/Router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace korvex::sandbox::students {

// One student's checked fields, ready to store; `errors` names each refused field.
struct Admission {
    QJsonObject record;
    QJsonObject errors;
};

// The fields of an enrolment, already placed in a class arm (`class` id; `section` id or empty).
Admission checkAdmission(ApiContext &ctx, const QJsonObject &body);
bool registrationTaken(ApiContext &ctx, const QString &registrationNumber, const QString &exceptId = {});
QString temporaryPassword();
bool isEmail(const QString &text);
// A member of a request body as trimmed text; a number as its exact decimal text.
QString fieldText(const QJsonObject &body, const QString &key);
QString fullName(const QJsonObject &student);

// A bulk row names its class by code and section name; the arm is the first of that code in that
// section (or the one whose subclass or id the row also gives).
QJsonObject placeBulkRow(ApiContext &ctx, const QJsonObject &row, QString *error);

} // namespace korvex::sandbox::students
