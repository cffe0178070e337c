/*
 * Holds the table of settings sections, the rule for who is offered each, and small helpers for
 * load answers, JSON text and labels. sectionsFor() filters allSections() and so keeps its order.
 * usableAnswer() turns a load result into a value or nothing, which leaves its callers one empty
 * case to handle.
 */
#include "SettingsSupport.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/RoleRules.h"
#include "data/Roles.h"
#include "kit/ErrorText.h"

#include <QDebug>
#include <QHash>
#include <QJsonObject>
#include <QLabel>

namespace korvex::settings {

using namespace Qt::Literals::StringLiterals;

// The ids are also the keys of the requirements in sectionsFor() and of the screen's pages, so a
// changed id must change there too.
const QList<Section> &allSections()
{
    static const QList<Section> sections = {
        {u"profile"_s, u"Profile"_s},
        {u"school-info"_s, u"School Info"_s},
        {u"exam-settings"_s, u"Exam Settings"_s},
        {u"school-settings"_s, u"Grading & Ranking"_s},
        {u"bank-details"_s, u"Bank Details"_s},
        {u"updates"_s, u"App Updates"_s},
    };
    return sections;
}

QString sectionRole(const QJsonValue &user)
{
    // The flag wins over whatever role is stored; a missing flag, or a user that is no object,
    // reads as false.
    if (user.toObject().value(u"isUniversalDirector"_s).toBool())
        return roles::kDirector;
    return roles::roleOf(user);
}

QList<Section> sectionsFor(const QJsonValue &user)
{
    // A section that only changes what the role may not change is not shown; the rest are everybody's.
    const QHash<QString, roles::Action> needs = {
        {u"school-info"_s, roles::Action::EditSchoolSettings},
        {u"school-settings"_s, roles::Action::EditSchoolSettings},
        {u"exam-settings"_s, roles::Action::EditExamSettings},
        {u"bank-details"_s, roles::Action::ManageBankDetails},
    };
    // Sections follow the member's own role; a delegated permission does not open one.
    QJsonObject staff = user.toObject();
    // Works on a copy, so the caller's user keeps its permissions.
    staff.remove(u"permissions"_s);
    QList<Section> shown;
    for (const Section &section : allSections()) {
        // An id absent from the map needs nothing, which is how profile and updates reach
        // everybody.
        const auto need = needs.constFind(section.id);
        if (need == needs.constEnd() || roles::allows(staff, *need))
            shown.append(section);
    }
    return shown;
}

void logLoadFailure(const QString &path, const ApiError &error)
{
    qWarning().noquote() << u"Failed to load %1:"_s.arg(path) << serviceOrOwnMessage(error, u"unknown failure"_s);
}

QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

std::optional<QJsonValue> usableAnswer(const QString &path, const ApiResult &result)
{
    if (!result) {
        logLoadFailure(path, result.error());
        return std::nullopt;
    }
    // Not logged, since the request itself did not fail.
    if (isApproximateAnswer(result))
        return std::nullopt;
    return result.response().data;
}

QString textOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // A missing key, null, boolean, array or object all give an empty string.
    return v.isString() ? v.toString() : (v.isDouble() ? json::toText(v) : QString());
}

QLabel *styled(QLabel *label, const char *property)
{
    label->setProperty(property, true);
    return label;
}

} // namespace korvex::settings
