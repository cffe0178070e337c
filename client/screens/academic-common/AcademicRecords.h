#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace korvex {

// A school year such as 2025/2026, as the sessions list returns it.
struct AcademicSession {
    QString id;
    QString session;
    QString openDate;
    QString closeDate;
    QString status; // "active" or "inactive"
    QJsonValue createdBy;

    bool isActive() const { return status == QLatin1String("active"); }
    static AcademicSession fromJson(const QJsonObject &o);
    static QList<AcademicSession> listFrom(const QJsonValue &items);
};

// A term inside a session ("1st", "2nd", "3rd").
struct AcademicTerm {
    QString id;
    QString term;
    QString session; // the name of the session it belongs to
    QString openDate;
    QString closeDate;
    QString status;
    QJsonValue createdBy;

    bool isActive() const { return status == QLatin1String("active"); }
    static AcademicTerm fromJson(const QJsonObject &o);
    static QList<AcademicTerm> listFrom(const QJsonValue &items);
};

// A division of the school (Nursery, Primary, JSS, SSS) to which class arms belong.
struct SchoolSection {
    QString id;
    QString name;
    QString status;
    QJsonValue createdBy;
    QString createdAt;

    bool isActive() const { return status == QLatin1String("active"); }
    static SchoolSection fromJson(const QJsonObject &o);
    static QList<SchoolSection> listFrom(const QJsonValue &items);
};

} // namespace korvex
