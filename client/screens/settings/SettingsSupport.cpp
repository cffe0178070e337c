/*
 * Decides which settings sections a user is offered, and turns service answers and JSON members
 * into values those sections can show. The choice starts from one role worked out from the user
 * object and filters a fixed list, so the order stays that of the list. Load answers pass through
 * one gate that yields either a body or nothing, and nothing means the section keeps its defaults.
 */
#include "SettingsSupport.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "data/Roles.h"
#include "kit/ErrorText.h"

#include <QDebug>
#include <QJsonObject>
#include <QLabel>

namespace korvex::settings {

using namespace Qt::Literals::StringLiterals;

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
    // The flag is tested before the staff role, so a user carrying it gets the director's sections
    // whatever role is stored beside it.
    if (user.toObject().value(u"isUniversalDirector"_s).toBool())
        return roles::kDirector;
    return roles::roleOf(user);
}

QList<Section> sectionsFor(const QJsonValue &user)
{
    const QString role = sectionRole(user);
    const bool head = roles::isOneOf(role, roles::HEAD_ROLES);
    QList<Section> shown;
    for (const Section &section : allSections()) {
        // A section without a case below stays open, so a role matching none of the tests still
        // gets "profile" and "updates". A new section that needs restricting must have its own
        // case here.
        bool open = true;
        if (section.id == u"school-info"_s || section.id == u"school-settings"_s)
            open = head;
        else if (section.id == u"exam-settings"_s)
            open = head || role == roles::kExamOfficer;
        else if (section.id == u"bank-details"_s)
            open = role == roles::kDirector;
        if (open)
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
    // Tested only after the failure case, because an answer exists only for a result that
    // succeeded. Unlike a failure, this case writes nothing to the log.
    if (isApproximateAnswer(result))
        return std::nullopt;
    return result.response().data;
}

QString textOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : (v.isDouble() ? json::toText(v) : QString());
}

QLabel *styled(QLabel *label, const char *property)
{
    label->setProperty(property, true);
    return label;
}

} // namespace korvex::settings
