/*
 * Turns the service's JSON into status, plan and transaction records, and derives from them the
 * texts and decisions the subscription views need. Parsing is lenient: missing amounts become 0
 * and list entries are kept even when fields are absent. The helpers in the subscription namespace
 * hold no state and accept a missing status, giving a neutral text, a zero or -1 for it.
 */
#include "SubscriptionRecords.h"
#include "screens/finance-common/FinanceJson.h"

#include "data/Json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
// A value that koboFromJson cannot read counts as 0, so a zero amount may also mean that none was
// given.
Kobo money(const QJsonValue &v)
{
    return koboFromJson(v).value_or(0);
}
// The cast drops any fraction: 2.9 becomes 2.
int whole(const QJsonValue &v)
{
    return int(json::toNumber(v));
}
} // namespace

// Only a non-object gives nullopt. An object with missing fields still yields a status, so callers
// must expect empty texts in it.
std::optional<SubscriptionStatus> SubscriptionStatus::fromJson(const QJsonValue &data)
{
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject o = data.toObject();
    SubscriptionStatus s;
    s.currentStatus = finance::textOf(o.value(u"currentSubscriptionStatus"_s));
    s.planPeriod = finance::textOf(o.value(u"subscriptionPlanPeriod"_s));
    s.message = finance::textOf(o.value(u"message"_s));
    s.totalBranches = whole(json::member(o.value(u"branchInformation"_s), u"totalBranches"_s));
    const QJsonValue remaining = o.value(u"remainingTime"_s);
    if (remaining.isObject()) {
        // Set only when the object is present, which tells "no remaining time given" apart from 0
        // days and 0 hours.
        s.hasRemainingTime = true;
        s.remainingDays = whole(remaining.toObject().value(u"days"_s));
        s.remainingHours = whole(remaining.toObject().value(u"hours"_s));
    }
    const QJsonValue pricing = o.value(u"pricing"_s);
    // The fee comes in kobo already: it is taken as it is, never divided in floating point.
    const double kobo = json::toNumber(json::member(pricing, u"totalAmount"_s));
    // llround has no defined result for NaN or infinity, so those become 0 first. A totalAmount of
    // 250000 stays 250000 kobo, which is 2,500 naira.
    s.totalAmount = std::isfinite(kobo) ? Kobo(std::llround(kobo)) : 0;
    s.branchCount = whole(json::member(pricing, u"branchCount"_s));
    return s;
}

QList<SubscriptionPlan> SubscriptionPlan::listFrom(const QJsonValue &data)
{
    QList<SubscriptionPlan> out;
    for (const QJsonValue &v : json::member(data, u"plans"_s).toArray()) {
        // An entry that is not an object reads as an empty one, so it still adds a plan and the
        // list keeps the length and order of the answer.
        const QJsonObject o = v.toObject();
        SubscriptionPlan p;
        p.id = finance::textOf(o.value(u"_id"_s));
        p.period = finance::textOf(o.value(u"period"_s));
        p.label = finance::textOf(o.value(u"label"_s));
        p.amount = money(o.value(u"amount"_s));
        const QJsonValue examples = o.value(u"pricingExamples"_s);
        p.single = money(json::member(json::member(examples, u"singleBranch"_s), u"amount"_s));
        p.two = money(json::member(json::member(examples, u"twoBranches"_s), u"amount"_s));
        p.three = money(json::member(json::member(examples, u"threeBranches"_s), u"amount"_s));
        p.multiple = money(json::member(json::member(examples, u"multipleBranches"_s), u"amount"_s));
        out.append(p);
    }
    return out;
}

QList<SubscriptionTransaction> SubscriptionTransaction::listFrom(const QJsonValue &data)
{
    QList<SubscriptionTransaction> out;
    // Here the data itself must be the array, whereas the plans are read from a "plans" member.
    if (!data.isArray())
        return out;
    for (const QJsonValue &v : data.toArray()) {
        const QJsonObject o = v.toObject();
        SubscriptionTransaction t;
        t.id = finance::textOf(o.value(u"_id"_s));
        t.reference = finance::textOf(o.value(u"reference"_s));
        t.subscriptionPeriod = finance::textOf(o.value(u"subscriptionPeriod"_s));
        t.createdAt = finance::textOf(o.value(u"createdAt"_s));
        t.status = finance::textOf(o.value(u"status"_s));
        t.amount = money(o.value(u"amount"_s));
        out.append(t);
    }
    return out;
}

namespace subscription {

// A missing status and an empty period both give "No Plan".
QString panelTitle(const std::optional<SubscriptionStatus> &status)
{
    const QString period = status ? status->planPeriod : QString();
    return (period.isEmpty() ? u"No"_s : period) + u" Plan"_s;
}

// The service's own message wins; the school's name is used only when there is none.
QString panelText(const std::optional<SubscriptionStatus> &status, const QString &schoolName)
{
    if (status && !status->message.isEmpty())
        return status->message;
    return u"Subscription coverage for %1."_s.arg(schoolName.isEmpty() ? u"this school"_s : schoolName);
}

QString feeText(const std::optional<SubscriptionStatus> &status)
{
    return formatNairaKobo(status ? status->totalAmount : 0);
}

QString feeLine(const std::optional<SubscriptionStatus> &status)
{
    return QString::number(status ? status->branchCount : 0) + u" Branch(es) • "_s +
           (status ? status->planPeriod : QString());
}

int currentPlanIndex(const QList<SubscriptionPlan> &plans, const std::optional<SubscriptionStatus> &status)
{
    // An empty period must stop here, or it would match a plan whose own period is empty.
    if (!status || status->planPeriod.isEmpty())
        return -1;
    // The comparison is exact, including case, and the first of several equal periods wins.
    for (int i = 0; i < plans.size(); ++i)
        if (plans.at(i).period == status->planPeriod)
            return i;
    return -1;
}

// The link may arrive as a plain string or as an object with a "link" member. Other shapes give an
// empty string, which checkoutAllowed refuses once it is made into a URL.
QString checkoutAddress(const QJsonValue &data)
{
    const QJsonValue link = json::member(data, u"paymentLink"_s);
    if (link.isString())
        return link.toString().trimmed();
    if (link.isObject())
        return finance::textOf(link.toObject().value(u"link"_s)).trimmed();
    return {};
}

bool checkoutAllowed(const QUrl &url, bool developmentBuild)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Plain http passes only in a development build; other schemes, such as file, are refused in
    // both kinds of build.
    return scheme == u"https"_s || (developmentBuild && scheme == u"http"_s);
}

// Matches part of the text regardless of case, so "term" finds the period "First Term". An empty
// search keeps every row.
bool matches(const SubscriptionTransaction &t, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return t.reference.toLower().contains(needle) || t.subscriptionPeriod.toLower().contains(needle);
}

} // namespace subscription

} // namespace korvex
