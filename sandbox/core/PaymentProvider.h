#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace korvex::sandbox {

class DocumentStore;

// A stand-in for the card payment provider that the service calls: it issues checkout references,
// and a reference counts as paid only once the provider says so (a test control plays the payer).
// Charges live in the store's "providerCharges" collection: {reference, purpose, amount (kobo),
// status "pending" | "paid", school, paidAt}.
class PaymentProvider {
public:
    explicit PaymentProvider(DocumentStore &store) : m_store(store) {}

    // A new pending charge; its reference is unique in the store.
    QJsonObject createCharge(const QString &schoolId, const QString &purpose, qint64 amountKobo,
                             const QString &referencePrefix);
    // Records a charge for a reference issued elsewhere (the seeded payments).
    QJsonObject registerCharge(const QString &reference, const QString &schoolId, const QString &purpose,
                               qint64 amountKobo, bool paid);
    std::optional<QJsonObject> charge(const QString &reference) const;
    bool isPaid(const QString &reference) const;
    // What the control does: the payer completed the checkout. False for an unknown reference.
    bool markPaid(const QString &reference);

    // The address of the checkout page the sandbox serves for a reference, on the host the caller used.
    static QString checkoutAddress(const QByteArray &hostHeader, const QString &reference);

private:
    DocumentStore &m_store;
};

// The demonstration school's logo, a small PNG served at /files/school-logo.png.
QByteArray schoolLogoPng();

} // namespace korvex::sandbox
