/*
 * Shapes stored staff and school records for answers: the profile starts from the whole staff
 * record and embeds a cut-down school.
 */
#include "StaffProfile.h"

#include "core/DocumentStore.h"

#include <QJsonArray>

namespace korvex::sandbox {

// Works from a list of allowed keys, so a new school field stays hidden until it is named here.
// Absent fields are skipped, and an empty school gives an empty object.
QJsonObject schoolSummary(const QJsonObject &school)
{
    QJsonObject out;
    for (const char *key :
         {"_id", "schoolName", "address", "phone", "email", "motto", "logo", "state", "lga", "isBranch"}) {
        const QString k = QString::fromLatin1(key);
        if (school.contains(k))
            out.insert(k, school.value(k));
    }
    return out;
}

QJsonObject staffProfile(const DocumentStore &store, const QJsonObject &staff)
{
    // Here the record is copied whole and secrets are taken out, so any new secret field must be
    // removed here too.
    QJsonObject p = staff;
    p.remove(QStringLiteral("passwordHash"));
    p.remove(QStringLiteral("seedPassword"));
    const QString schoolId = staff.value(QStringLiteral("school")).toString();
    p.insert(QStringLiteral("school"), schoolSummary(store.get(QStringLiteral("schools"), schoolId)));
    static const QJsonArray features = {
        QStringLiteral("students"),  QStringLiteral("fees"),       QStringLiteral("results"),
        QStringLiteral("timetable"), QStringLiteral("expenses"),   QStringLiteral("branches"),
        QStringLiteral("settings"),  QStringLiteral("attendance"), QStringLiteral("inventory")};
    // Defaults apply only when the key is absent.
    if (!p.contains(QStringLiteral("features")))
        p.insert(QStringLiteral("features"), features);
    if (!p.contains(QStringLiteral("permissions")))
        p.insert(QStringLiteral("permissions"), QJsonArray());
    return p;
}

} // namespace korvex::sandbox
