#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/PaymentProvider.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QDateTime>

namespace korvex::sandbox {

namespace {

struct Plan {
    const char *id;
    const char *period;
    const char *label;
    int single, two, three, multiple; // naira per period
    int months;                       // what one payment covers
};

// The plans the service offers, in naira.
const QList<Plan> &plans()
{
    static const QList<Plan> list = {
        {"6650a1f0c0ffee0000000001", "Term", "Termly Plan", 25000, 45000, 62500, 80000, 4},
        {"6650a1f0c0ffee0000000002", "Session", "Sessional Plan", 67500, 121500, 168750, 216000, 12},
    };
    return list;
}

// The pointer leads into the static list of plans(), so it stays valid after the call and must not
// be deleted. The match is exact, so "term" finds nothing, and callers have to handle null.
const Plan *planFor(const QString &period)
{
    for (const Plan &p : plans())
        if (QString::fromLatin1(p.period) == period)
            return &p;
    return nullptr;
}

// The school itself counts as one, and the schools that name it as parentSchool are added: with
// two such schools the result is 3.
int branchCount(ApiContext &ctx)
{
    const QString id = ctx.schoolId();
    return 1 + ctx.store.count("schools", [&](const QJsonObject &s) { return s.value("parentSchool").toString() == id; });
}

// Three branches on the Term plan cost 62500 naira, which times 100 gives 6250000 kobo. From four
// branches on the price is the flat `multiple` one.
qint64 priceKobo(const Plan &plan, int branches)
{
    const int naira = branches <= 1 ? plan.single : branches == 2 ? plan.two : branches == 3 ? plan.three : plan.multiple;
    return qint64(naira) * 100;
}

QJsonObject subscriptionOf(ApiContext &ctx)
{
    return ctx.store.findOne("subscriptions",
                             [&](const QJsonObject &s) { return s.value("school").toString() == ctx.schoolId(); });
}

HttpResponse checkStatus(ApiContext &ctx)
{
    const QJsonObject sub = subscriptionOf(ctx);
    const QString period = sub.value("subscriptionPlanPeriod").toString();
    const int branches = branchCount(ctx);
    QJsonObject data{{"subscriptionPlanPeriod", period}, {"branchInformation", QJsonObject{{"totalBranches", branches}}}};
    // Without a subscription, or with a period that is not on offer, there is no plan and the
    // amount is reported as 0; otherwise it is in kobo.
    const Plan *plan = planFor(period);
    data.insert("pricing", QJsonObject{{"totalAmount", plan ? double(priceKobo(*plan, branches)) : 0.0},
                                       {"branchCount", branches}});
    const QDateTime expires = QDateTime::fromString(sub.value("expiresAt").toString(), Qt::ISODateWithMs);
    // A missing or unreadable expiry date counts as already past, so it cannot pass for an active
    // subscription.
    const qint64 left = expires.isValid() ? QDateTime::currentDateTimeUtc().secsTo(expires) : -1;
    // The stored status is not enough by itself: extend writes "successful" and nothing here takes
    // it back when the date passes, so expiry is judged anew at each request.
    if (sub.value("currentSubscriptionStatus").toString() == QLatin1String("successful") && left > 0) {
        data.insert("currentSubscriptionStatus", "successful");
        // With 200000 seconds left this gives 2 days (172800 seconds) and, from the remaining
        // 27200, 7 hours; the rest is dropped.
        data.insert("remainingTime", QJsonObject{{"days", int(left / 86400)}, {"hours", int(left % 86400 / 3600)}});
        data.insert("message", QStringLiteral("Your %1 subscription is active.").arg(period.toLower()));
    } else if (sub.isEmpty()) {
        data.insert("currentSubscriptionStatus", "pending");
        data.insert("message", "This school has no subscription yet.");
    } else {
        data.insert("currentSubscriptionStatus", "expired");
        data.insert("message", "The subscription has expired. Renew it to keep using the service.");
    }
    return reply::data(data, "Subscription status");
}

// Amounts here are in naira, unlike the kobo totals of checkStatus and generateLink. "amount" is
// the price for a single branch.
HttpResponse publicPlans(ApiContext &)
{
    QJsonArray list;
    for (const Plan &p : plans()) {
        list.append(QJsonObject{
            {"_id", p.id},
            {"period", p.period},
            {"label", p.label},
            {"amount", p.single},
            {"pricingExamples", QJsonObject{{"singleBranch", QJsonObject{{"amount", p.single}}},
                                            {"twoBranches", QJsonObject{{"amount", p.two}}},
                                            {"threeBranches", QJsonObject{{"amount", p.three}}},
                                            {"multipleBranches", QJsonObject{{"amount", p.multiple}}}}}});
    }
    return reply::data(QJsonObject{{"plans", list}}, "Subscription plans");
}

QList<QJsonObject> ledgerOf(ApiContext &ctx)
{
    QList<QJsonObject> docs = ownRecords(ctx, "subscriptionTransactions");
    // Puts the newest first. createdAt is compared as text, which holds as long as the stamps
    // share one format that sorts by time; entries with equal stamps keep the order in which
    // ownRecords gave them.
    std::stable_sort(docs.begin(), docs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    return docs;
}

// Works on its own copy, so dropping the school id changes the reply and not the caller's record.
QJsonObject ledgerView(QJsonObject doc)
{
    doc.remove("school");
    return doc;
}

HttpResponse ledger(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    QJsonArray items;
    for (const QJsonObject &t : paging.slice(ledgerOf(ctx)))
        items.append(ledgerView(t));
    return HttpResponse::json(200, QJsonObject{{"message", "Subscription transactions"},
                                               {"data", items},
                                               {"pagination", paging.meta()}});
}

// Builds the ledger's text for what a payment covers. The first active term supplies it: its
// session alone for a Session plan, otherwise session and term name. With no active term the text
// is just the plan period, such as "Term".
QString coveragePeriod(ApiContext &ctx, const QString &planPeriod)
{
    const QList<QJsonObject> active =
        ownRecords(ctx, "terms", [](const QJsonObject &t) { return t.value("status").toString() == QLatin1String("active"); });
    if (active.isEmpty())
        return planPeriod;
    const QJsonObject term = active.first();
    if (planPeriod == QLatin1String("Session"))
        return term.value("session").toString();
    return term.value("session").toString() + ' ' + views::termDisplayName(term.value("term").toString());
}

HttpResponse generateLink(ApiContext &ctx)
{
    const QJsonObject sub = subscriptionOf(ctx);
    // A school without a subscription is priced on the Term plan, so its first payment can take
    // the same path as a renewal.
    const QString period = sub.value("subscriptionPlanPeriod").toString().isEmpty()
                               ? QStringLiteral("Term")
                               : sub.value("subscriptionPlanPeriod").toString();
    const Plan *plan = planFor(period);
    if (!plan)
        return reply::invalid("The school's plan is not offered any more", {{"plan", "Unknown plan"}});
    const qint64 kobo = priceKobo(*plan, branchCount(ctx));
    // The charge has to come first, because its reference goes into the ledger entry and is what
    // verifySubscription later searches by.
    const QJsonObject charge = PaymentProvider(ctx.store).createCharge(ctx.schoolId(), "subscription", kobo, "SUB-");
    const QString reference = charge.value("reference").toString();
    // The entry keeps the plan period, so extend applies the plan priced here even if the
    // subscription's plan changes before payment. Its amount is in naira while the reply's
    // totalAmount is in kobo: 25000 here is 2500000 there.
    ctx.store.insert("subscriptionTransactions", stamped(ctx, {{"reference", reference},
                                                               {"amount", double(kobo) / 100.0},
                                                               {"subscriptionPeriod", coveragePeriod(ctx, period)},
                                                               {"planPeriod", period},
                                                               {"status", "pending"}}));
    const QString link = PaymentProvider::checkoutAddress(ctx.request.header("Host"), reference);
    return reply::created(QJsonObject{{"paymentLink", QJsonObject{{"link", link}, {"reference", reference}}},
                                      {"reference", reference},
                                      {"totalAmount", double(kobo)}},
                          "Payment link generated");
}

// Call it once per paid transaction, since each call adds another period.
void extend(ApiContext &ctx, const QJsonObject &tx)
{
    QJsonObject sub = subscriptionOf(ctx);
    const QString period = tx.value("planPeriod").toString().isEmpty() ? sub.value("subscriptionPlanPeriod").toString()
                                                                        : tx.value("planPeriod").toString();
    const Plan *plan = planFor(period);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime from = QDateTime::fromString(sub.value("expiresAt").toString(), Qt::ISODateWithMs);
    // Paying early loses no time: a Term payment made on 1 March with expiry on 10 March runs to
    // 10 July, while one made after the expiry counts from now.
    if (!from.isValid() || from < now)
        from = now;
    // A period that matches no plan still adds 4 months. addMonths falls back to the last day of a
    // shorter month, so 31 October plus 4 months ends on the last day of February.
    const QString expires = from.addMonths(plan ? plan->months : 4).toString(Qt::ISODateWithMs);
    if (sub.isEmpty()) {
        ctx.store.insert("subscriptions", QJsonObject{{"school", ctx.schoolId()},
                                                      {"subscriptionPlanPeriod", period},
                                                      {"currentSubscriptionStatus", "successful"},
                                                      {"expiresAt", expires}});
        return;
    }
    sub.insert("currentSubscriptionStatus", "successful");
    sub.insert("subscriptionPlanPeriod", period);
    sub.insert("expiresAt", expires);
    ctx.store.update("subscriptions", sub);
}

HttpResponse verifySubscription(ApiContext &ctx)
{
    const QString reference = ctx.query("reference").trimmed();
    if (reference.isEmpty())
        return reply::invalid("A transaction reference is required", {{"reference", "Required"}});
    const QList<QJsonObject> found = ownRecords(ctx, "subscriptionTransactions", [&](const QJsonObject &t) {
        return t.value("reference").toString() == reference;
    });
    if (found.isEmpty())
        return HttpResponse::json(404,
                                  QJsonObject{{"success", false}, {"message", "Transaction reference not found"}});
    QJsonObject tx = found.first();
    const QString status = tx.value("status").toString();
    // Asking again about a verified reference ends here, before extend, so a repeated request does
    // not add a second period.
    if (status == QLatin1String("successful"))
        return HttpResponse::json(200, QJsonObject{{"success", true},
                                                   {"message", "This payment was already verified."},
                                                   {"data", ledgerView(tx)}});
    if (status != QLatin1String("pending") || !PaymentProvider(ctx.store).isPaid(reference))
        return HttpResponse::json(
            400, QJsonObject{{"success", false}, {"message", "This payment has not been completed yet"}});
    tx.insert("status", "successful");
    ctx.store.update("subscriptionTransactions", tx);
    extend(ctx, tx);
    return HttpResponse::json(200, QJsonObject{{"success", true},
                                               {"message", "Subscription payment verified successfully"},
                                               {"data", ledgerView(ctx.store.get("subscriptionTransactions",
                                                                                 tx.value("_id").toString()))}});
}

} // namespace

void addSubscriptionRoutes(Router &router, Services &)
{
    router.add("GET", "/subscriptions/check-status", roles::of(roles::Action::ManageSubscription), checkStatus);
    router.add("GET", "/subscriptions-plan/public", publicPlans, Access::Public);
    router.add("GET", "/subscriptions/get-all-subscription-transactions", roles::of(roles::Action::ManageSubscription),
               ledger);
    router.add("POST", "/subscriptions/generate-paystack-subscription", roles::of(roles::Action::ManageSubscription),
               generateLink);
    router.add("GET", "/subscriptions/verify-paystack-subscription", roles::of(roles::Action::ManageSubscription),
               verifySubscription);
}

} // namespace korvex::sandbox
