/*
 * Creates, finds and settles charges, which are plain documents in one DocumentStore collection.
 * createCharge() picks an unused reference and passes it to registerCharge(), which stores the
 * charge as pending or paid. isPaid() and markPaid() both go through charge(), which searches by
 * the reference field, not by _id. Checkout addresses and the logo image need no store.
 */
#include "PaymentProvider.h"

#include "DocumentStore.h"

#include <QUrl>

namespace korvex::sandbox {

namespace {
const QString kCharges = QStringLiteral("providerCharges");
}

QJsonObject PaymentProvider::createCharge(const QString &schoolId, const QString &purpose, qint64 amountKobo,
                                          const QString &referencePrefix)
{
    QString reference;
    do {
        // Takes the low 12 hex digits of a new id: counter 26 with prefix "PAY-" gives
        // PAY-00000000001A. Each newId() call moves the counter on, so a reference already
        // registered leads to a different one on the next pass.
        reference = referencePrefix + m_store.newId().right(12).toUpper();
    } while (charge(reference));
    return registerCharge(reference, schoolId, purpose, amountKobo, false);
}

QJsonObject PaymentProvider::registerCharge(const QString &reference, const QString &schoolId,
                                            const QString &purpose, qint64 amountKobo, bool paid)
{
    QJsonObject doc{{"reference", reference},
                    {"purpose", purpose},
                    {"amount", double(amountKobo)},
                    {"status", paid ? "paid" : "pending"},
                    {"school", schoolId}};
    // Only a paid charge carries paidAt; a pending one lacks the key altogether.
    if (paid)
        doc.insert("paidAt", DocumentStore::nowIso());
    return m_store.insert(kCharges, doc);
}

std::optional<QJsonObject> PaymentProvider::charge(const QString &reference) const
{
    // A document without a reference field reads as an empty string and would match an empty
    // argument, so that is turned away first.
    if (reference.isEmpty())
        return std::nullopt;
    const QJsonObject doc =
        m_store.findOne(kCharges, [&](const QJsonObject &c) { return c.value("reference").toString() == reference; });
    // findOne() reports no match as an empty object, which becomes nullopt here.
    if (doc.isEmpty())
        return std::nullopt;
    return doc;
}

bool PaymentProvider::isPaid(const QString &reference) const
{
    const auto c = charge(reference);
    return c && c->value("status").toString() == QLatin1String("paid");
}

bool PaymentProvider::markPaid(const QString &reference)
{
    auto c = charge(reference);
    if (!c)
        return false;
    // Marking a paid charge again still returns true but leaves the first paidAt untouched.
    if (c->value("status").toString() != QLatin1String("paid")) {
        c->insert("status", "paid");
        c->insert("paidAt", DocumentStore::nowIso());
        m_store.update(kCharges, *c);
    }
    return true;
}

QString PaymentProvider::checkoutAddress(const QByteArray &hostHeader, const QString &reference)
{
    const QString host = hostHeader.isEmpty() ? QStringLiteral("127.0.0.1:8787") : QString::fromLatin1(hostHeader);
    // Encoding keeps a reference such as "A/1" in one path segment, as A%2F1. Both values go
    // through a single arg() call, so the %2 in that text is not taken for a placeholder.
    return QStringLiteral("http://%1/api/v1/payment-provider/checkout/%2")
        .arg(host, QString::fromLatin1(QUrl::toPercentEncoding(reference)));
}

QByteArray schoolLogoPng()
{
    // Decoded on the first call only; later calls return the same shared bytes.
    static const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAGAAAABgCAYAAADimHc4AAABa0lEQVR42u3dsVEDQRBEUcVA/mHgExU22HIoShzXPTuvqy4A/Wfqdu/xMLP2vX18vfTYjbGhFEeHURR9PUZb+DUQ7eGPhZgW/iiI6fHHIpwSfiTEqfFHIJwevxphS/w6hG3hqyC2x48iCB9GED0IIHgQQegggsBBBGHDCKIGAQQNIggZRhAxCCBgGEG8IIBwYQTRggCChRHEArAXQKgwgkgA9gIM+AGf748fn9kIA4OPBJkA8Nfw1RDtAFfHr0NoBfiv8HUQm+P3IiyKX4HQApCKH0cAACAeP4qQBmiJH0MAsBigLX4EAQAAAAAWArTGvx0BAAAACQQA4f8DAAAAAOACAHve7e8G2YsAV70ZZwAOBfglgr0AcOX5AANwMIDX1J2SBADBSXkAENyWAgCCW7PEB+DmRPEhuD1XfAhuTwcAoSQ+hIL4PuLjS0rib0MYMfFB7A5/EsIxEx7E7vDtEKsn+iIMuxHFzMr3DW+PvSyPAX1pAAAAAElFTkSuQmCC");
    return png;
}

} // namespace korvex::sandbox
