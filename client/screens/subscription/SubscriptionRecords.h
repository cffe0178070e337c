#pragma once

#include "kit/Money.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace korvex {

// The school's subscription as the service reports it. `totalAmount` comes in kobo.
struct SubscriptionStatus {
    QString currentStatus; // "successful" means active
    QString planPeriod;
    QString message;
    int totalBranches = 0;
    bool hasRemainingTime = false;
    int remainingDays = 0, remainingHours = 0;
    Kobo totalAmount = 0;
    int branchCount = 0;

    bool isActive() const { return currentStatus == QLatin1String("successful"); }
    // The `data` member of the status answer; nullopt when it is not an object.
    static std::optional<SubscriptionStatus> fromJson(const QJsonValue &data);
};

// A plan the service offers; its prices come in naira.
struct SubscriptionPlan {
    QString id, period, label;
    Kobo amount = 0;
    Kobo single = 0, two = 0, three = 0, multiple = 0;
    static QList<SubscriptionPlan> listFrom(const QJsonValue &data); // `data` of the plans answer
};

// One payment of the subscription ledger; amounts in naira.
struct SubscriptionTransaction {
    QString id, reference, subscriptionPeriod, createdAt, status;
    Kobo amount = 0;
    static QList<SubscriptionTransaction> listFrom(const QJsonValue &data); // anything but a list is empty
};

namespace subscription {

// "Subscription coverage for <school>." and the like, from the status (which may be missing).
QString panelTitle(const std::optional<SubscriptionStatus> &status);          // "<period> Plan", "No Plan"
QString panelText(const std::optional<SubscriptionStatus> &status, const QString &schoolName);
QString feeText(const std::optional<SubscriptionStatus> &status);             // totalAmount in naira
QString feeLine(const std::optional<SubscriptionStatus> &status);             // "2 Branch(es) • Term"
// The plan highlighted as the school's: the first whose period equals the status's; -1 for none.
int currentPlanIndex(const QList<SubscriptionPlan> &plans, const std::optional<SubscriptionStatus> &status);
// The checkout address in a payment-link answer's `data`: `paymentLink` as text, or its `link`.
QString checkoutAddress(const QJsonValue &data);
// Whether a checkout address may be opened: https always; http only in development builds (the local
// service's own checkout page); nothing else.
bool checkoutAllowed(const QUrl &url, bool developmentBuild);
// The ledger search: reference or coverage period contains the lower-cased text.
bool matches(const SubscriptionTransaction &t, const QString &search);

} // namespace subscription

} // namespace korvex
