#pragma once

#include "kit/Money.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex {

class ApiResult;

// A fee billing schedule as a row: what a section pays for one term of one session.
struct FeeSchedule {
    QString id;
    QString session = QStringLiteral("—");
    QString term = QStringLiteral("—");
    QString section = QStringLiteral("—");
    Kobo amount = 0;
    Kobo lateFees = 0;
    QString openDate;  // YYYY-MM-DD or empty
    QString closeDate; // YYYY-MM-DD or empty
    QString status;    // "active" or "inactive"
    // What a write kept on this computer for the schedule says (see kit/QueuedInList.h), else empty.
    QString waitingMark;

    bool isActive() const { return status == QLatin1String("active"); }
    static FeeSchedule fromJson(const QJsonObject &o);
};

// A school-fee payment as a row.
struct FeeTransaction {
    QString id;
    QString reference;
    QString status;
    QString createdAt;
    QString studentName;
    QString classCode;
    QString registrationNumber;
    Kobo amount = 0;
    QString section = QStringLiteral("—");
    QString term = QStringLiteral("—");
    QString session = QStringLiteral("—");
    QString date;

    bool isSuccessful() const { return status == QLatin1String("successful"); }
    static FeeTransaction fromJson(const QJsonObject &o);
};

// What a printed receipt shows. School fields are empty when unknown.
struct FeeReceipt {
    QString reference;
    Kobo amount = 0;
    QString status;
    QString date; // full date-time text
    QString studentName;
    QString registrationNumber;
    QString classCode;
    QString section;
    QString term;
    QString session;
    Kobo feeAmount = 0; // the schedule's standard fee; 0 when unknown
    QString method;
    QString source;
    QString tellerReference;
    QString note;
    QString recordedBy;
    QString schoolName, logo, motto, address, phoneNumber, email;

    // From the row alone, with the signed-in user's school when that is an object.
    static FeeReceipt fallback(const FeeTransaction &row, const QJsonValue &userSchool);
    // The service's receipt (`data` of the answer: {transaction, school}) over the fallback.
    static FeeReceipt merged(const FeeReceipt &fallback, const QJsonValue &data);

    QString paymentMethodText() const; // `method`, else "Online" for an online payment, else empty
    QString sessionTermText() const;   // session and term without empty or "—" parts, joined with " · "
    QString contactLine() const;       // address, phone, e-mail, empty ones dropped, joined with " · "
};

namespace fees {

// The part of an ISO date-time text before the letter T.
QString datePart(const QString &iso);
// firstName, middleName, lastName without empty parts; "Student" when nothing is left.
QString studentName(const QJsonValue &student);
// The sum over successful payments, exact to the kobo.
Kobo revenue(const QList<FeeTransaction> &transactions);
int activeCount(const QList<FeeSchedule> &schedules);

// What the reference check shows. Only an answer of the service that says `success: true` verifies a
// payment; an answer that never reached the service says so instead of calling the reference unknown.
struct Verification {
    enum class Kind { Verified, Failed, NotChecked };
    Kind kind = Kind::NotChecked;
    QString message;

    QString title() const;
};
Verification verificationOf(const ApiResult &result);

} // namespace fees

} // namespace korvex
