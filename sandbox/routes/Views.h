#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex::sandbox {

class DocumentStore;
struct ApiContext;

// Records are stored with references as identifiers; these turn them into the nested objects the API
// answers with.
namespace views {

QJsonObject person(const DocumentStore &store,
                   const QString &staffId); // {_id, firstName, otherName, surname, staffType}
QJsonObject section(const DocumentStore &store, const QString &id);
QJsonObject session(const DocumentStore &store, const QString &id);
QJsonObject term(const DocumentStore &store, const QString &id);
QJsonObject classArm(const DocumentStore &store, const QString &id); // with section as an object
QJsonObject classArm(const DocumentStore &store, const QJsonObject &doc);
QJsonObject student(const DocumentStore &store, const QJsonObject &doc);
QJsonObject studentBrief(const DocumentStore &store, const QString &id);
QJsonObject subject(const DocumentStore &store, const QJsonObject &doc);
QJsonObject subjectClass(const DocumentStore &store, const QJsonObject &doc);
QJsonObject staff(const DocumentStore &store, const QJsonObject &doc); // a directory entry, no secrets
QJsonObject feeSchedule(const DocumentStore &store, const QJsonObject &doc);
QJsonObject payment(const DocumentStore &store, const QJsonObject &doc);
QJsonObject expense(const DocumentStore &store, const QJsonObject &doc);
QJsonObject notification(const DocumentStore &store, const QJsonObject &doc);
QJsonObject complaint(const DocumentStore &store, const QJsonObject &doc);

QString classLabel(const QJsonObject &arm);   // "JSS1 A"
QString termDisplayName(const QString &term); // "2nd" -> "Second Term"

} // namespace views

// The `limit` and `page` of a list request (limit 1..1000, default 100; page from 1).
struct Paging {
    int limit = 100;
    int page = 1;
    int total = 0;

    static Paging from(const ApiContext &ctx, int defaultLimit = 100);
    QList<QJsonObject> slice(const QList<QJsonObject> &all); // sets total
    QJsonObject meta() const;                                // {total, page, limit, totalPages}
};

} // namespace korvex::sandbox
