#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/PaymentProvider.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QDate>

#include <cmath>
#include <optional>

namespace korvex::sandbox {

namespace {

// Who may set fees: the heads and the finance officer.

// A money field as the service takes it: a number, or a numeric text, in naira.
std::optional<double> nairaOf(const QJsonValue &v)
{
    double n = 0;
    if (v.isDouble()) {
        n = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        n = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Text such as "inf" or "nan" converts without error, so it has to be turned away separately.
    if (!std::isfinite(n))
        return std::nullopt;
    return n;
}

// Keeps the day of an ISO date or timestamp: "2030-01-15T08:30:00.000Z" becomes "2030-01-15".
// Callers compare the results as text, which matches calendar order because the year comes first
// and the fields have fixed width.
QString dateOf(const QString &isoText)
{
    return isoText.left(10);
}

// Collects all field errors before answering, so a form can mark them together. Nothing is stored
// unless the whole form passes.
HttpResponse createFeeSchedule(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    QJsonObject errors;
    const QString sessionId = trimmed(body, "session");
    const QString termId = trimmed(body, "term");
    const QString sectionId = trimmed(body, "section");
    if (ownRecord(ctx, "sessions", sessionId).isEmpty())
        errors.insert("session", "Choose an existing session");
    if (ownRecord(ctx, "terms", termId).isEmpty())
        errors.insert("term", "Choose an existing term");
    if (ownRecord(ctx, "sections", sectionId).isEmpty())
        errors.insert("section", "Choose an existing section");
    const auto amount = nairaOf(body.value("amount"));
    if (!amount || *amount <= 0)
        errors.insert("amount", "The fee amount must be greater than zero");
    // An absent penalty means zero, but one that is present and unreadable, such as null, gives
    // nullopt and is refused.
    std::optional<double> late = body.contains("lateFees") ? nairaOf(body.value("lateFees")) : 0.0;
    if (!late || *late < 0)
        errors.insert("lateFees", "The late penalty cannot be negative");
    const QString open = trimmed(body, "openDate");
    const QString close = trimmed(body, "closeDate");
    if (!isIsoDate(open))
        errors.insert("openDate", "A valid opening date is required");
    // The order of the two dates is tested only when both are valid. Opening and closing on the
    // same day is allowed.
    if (!isIsoDate(close))
        errors.insert("closeDate", "A valid due date is required");
    else if (isIsoDate(open) && dateOf(close) < dateOf(open))
        errors.insert("closeDate", "The due date cannot be before the opening date");
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // The closing day itself still counts as active. With a close of 2030-03-31, a schedule
    // created that day is active and one created on 2030-04-01 is inactive. The server's local
    // date decides.
    const QString status =
        QDate::currentDate().toString(Qt::ISODate) <= dateOf(close) ? QStringLiteral("active") : "inactive";
    // The stored dates span whole days, from midnight on the opening day to the last second of the
    // closing day, whatever time the client sent.
    const QJsonObject doc = ctx.store.insert("schoolFees", stamped(ctx, {{"session", sessionId},
                                                                          {"term", termId},
                                                                          {"section", sectionId},
                                                                          {"amount", *amount},
                                                                          {"lateFees", late.value_or(0)},
                                                                          {"openDate", dateOf(open) + "T00:00:00.000Z"},
                                                                          {"closeDate", dateOf(close) + "T23:59:59.000Z"},
                                                                          {"status", status}}));
    return reply::created(views::feeSchedule(ctx.store, doc), "School fee schedule created successfully");
}

// Built by hand so that it carries the same success and message fields as the other answers of the
// verification route.
HttpResponse notFoundReference()
{
    return HttpResponse::json(404, QJsonObject{{"success", false}, {"message", "Transaction reference not found"}});
}

// A payment is verified against the provider: a pending one becomes successful once its charge is paid.
HttpResponse verifyFeePayment(ApiContext &ctx)
{
    const QString reference = ctx.query("reference").trimmed();
    if (reference.isEmpty())
        return reply::invalid("A transaction reference is required", {{"reference", "Required"}});
    // The search covers the records ownRecords yields for this caller, and the first match is
    // used.
    const QList<QJsonObject> found = ownRecords(
        ctx, "payments", [&](const QJsonObject &p) { return p.value("reference").toString() == reference; });
    if (found.isEmpty())
        return notFoundReference();
    QJsonObject payment = found.first();
    const QString status = payment.value("status").toString();
    // The provider is asked only about a pending payment. Verifying a successful one again
    // therefore repeats the answer without another write, and a payment in any other state cannot
    // be turned successful here.
    if (status == QLatin1String("pending") && PaymentProvider(ctx.store).isPaid(reference)) {
        payment.insert("status", "successful");
        ctx.store.update("payments", payment);
        payment = ctx.store.get("payments", payment.value("_id").toString());
    }
    // Read from the record again, because the local status still holds the value from before the
    // update.
    if (payment.value("status").toString() == QLatin1String("successful"))
        return HttpResponse::json(200, QJsonObject{{"success", true},
                                                   {"message", "Payment verified successfully"},
                                                   {"data", views::payment(ctx.store, payment)}});
    if (payment.value("status").toString() == QLatin1String("pending"))
        return HttpResponse::json(
            400, QJsonObject{{"success", false}, {"message", "This payment has not been completed yet"}});
    // What remains is neither successful nor pending, so the stored status itself completes the
    // sentence.
    return HttpResponse::json(
        400, QJsonObject{{"success", false},
                         {"message", QStringLiteral("This payment was %1").arg(payment.value("status").toString())}});
}

QString logoAddress(ApiContext &ctx)
{
    // The logo address reuses the host the client called, so the link leads back to the same
    // server and port. The fixed local address serves requests without a Host header.
    const QByteArray host = ctx.request.header("Host");
    return QStringLiteral("http://%1/api/v1/files/school-logo.png")
        .arg(host.isEmpty() ? QStringLiteral("127.0.0.1:8787") : QString::fromLatin1(host));
}

HttpResponse receipt(ApiContext &ctx)
{
    const QJsonObject payment = ownRecord(ctx, "payments", ctx.param("id"));
    if (payment.isEmpty())
        return reply::notFound("Payment");
    if (payment.value("status").toString() != QLatin1String("successful"))
        return reply::conflict("A receipt is issued only for a successful payment");
    const QJsonObject s = ctx.store.get("schools", ctx.schoolId());
    QJsonObject school;
    // Only these fields of the school record reach the receipt. One the record lacks is left out,
    // since inserting an undefined value into a QJsonObject adds no key.
    for (const char *k : {"schoolName", "motto", "address", "phoneNumber", "email"})
        school.insert(QString::fromLatin1(k), s.value(QString::fromLatin1(k)));
    // The demonstration school has no uploaded logo; it is given the one this service serves.
    const QString logo = s.value("logo").toString();
    school.insert("logo", logo.isEmpty() ? logoAddress(ctx) : logo);
    return reply::data(QJsonObject{{"transaction", views::payment(ctx.store, payment)}, {"school", school}},
                       "Receipt");
}

// Answers the path that logoAddress builds, so the two must change together.
HttpResponse schoolLogo(ApiContext &)
{
    HttpResponse r;
    r.status = 200;
    r.contentType = "image/png";
    r.body = schoolLogoPng();
    return r;
}

// The page a payment link leads to. Paying is done by the test control (or the demo's operator).
HttpResponse checkoutPage(ApiContext &ctx)
{
    const auto charge = PaymentProvider(ctx.store).charge(ctx.param("reference"));
    if (!charge)
        return reply::notFound("Checkout");
    HttpResponse r;
    r.status = 200;
    r.contentType = "text/html; charset=utf-8";
    // The reference and the status are escaped because they are placed inside HTML.
    const QString ref = charge->value("reference").toString().toHtmlEscaped();
    // The charge amount is held in hundredths, so 1500000 is shown as 15000.00.
    r.body = QStringLiteral("<!doctype html><title>Sandbox checkout</title><h1>Sandbox checkout</h1>"
                            "<p>Reference <code>%1</code>, amount &#8358;%2, status %3.</p>"
                            "<p>This local service simulates the payment provider: mark the reference paid with "
                            "POST /__sandbox/payment-provider/mark-paid on the control port.</p>")
                 .arg(ref)
                 .arg(QString::number(charge->value("amount").toDouble() / 100.0, 'f', 2))
                 .arg(charge->value("status").toString().toHtmlEscaped())
                 .toUtf8();
    return r;
}

} // namespace

void addFeePaymentRoutes(Router &router, Services &)
{
    router.add("POST", "/schoolfees/create", roles::of(roles::Action::WriteFees), createFeeSchedule);
    router.add("GET", "/payment/verify-paystack-payment", roles::of(roles::Action::ReadFinance), verifyFeePayment);
    router.add("GET", "/payment/receipt/:id", roles::of(roles::Action::ReadFinance), receipt);
    router.add("GET", "/files/school-logo.png", schoolLogo, Access::Public);
    router.add("GET", "/payment-provider/checkout/:reference", checkoutPage, Access::Public);
}

} // namespace korvex::sandbox
