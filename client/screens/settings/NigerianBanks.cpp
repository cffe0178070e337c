/*
 * Holds the fixed table of settlement banks and finds an entry by its code. Both functions use the
 * one list, so a pointer from bankByCode points into the table that nigerianBanks returns.
 */
#include "NigerianBanks.h"

namespace korvex {

const QList<NigerianBank> &nigerianBanks()
{
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid. Codes are strings because leading zeros count and lengths differ, as in "011"
    // and "00103". After the first entry the order ignores case, which puts FSDH after First City.
    static const QList<NigerianBank> banks = {
        {QStringLiteral("First Bank of Nigeria"), QStringLiteral("011")},
        {QStringLiteral("Access Bank"), QStringLiteral("044")},
        {QStringLiteral("Citibank Nigeria"), QStringLiteral("023")},
        {QStringLiteral("Coronation Merchant Bank"), QStringLiteral("559")},
        {QStringLiteral("Ecobank Nigeria"), QStringLiteral("050")},
        {QStringLiteral("Fidelity Bank"), QStringLiteral("070")},
        {QStringLiteral("First City Monument Bank"), QStringLiteral("214")},
        {QStringLiteral("FSDH Merchant Bank"), QStringLiteral("501")},
        {QStringLiteral("Globus Bank"), QStringLiteral("00103")},
        {QStringLiteral("Guaranty Trust Bank"), QStringLiteral("058")},
        {QStringLiteral("Heritage Bank"), QStringLiteral("030")},
        {QStringLiteral("Jaiz Bank"), QStringLiteral("301")},
        {QStringLiteral("Keystone Bank"), QStringLiteral("082")},
        {QStringLiteral("Lotus Bank"), QStringLiteral("303")},
        {QStringLiteral("Optimus Bank"), QStringLiteral("107")},
        {QStringLiteral("Polaris Bank"), QStringLiteral("076")},
        {QStringLiteral("PremiumTrust Bank"), QStringLiteral("105")},
        {QStringLiteral("Providus Bank"), QStringLiteral("101")},
        {QStringLiteral("Rand Merchant Bank"), QStringLiteral("502")},
        {QStringLiteral("Signature Bank"), QStringLiteral("106")},
        {QStringLiteral("Stanbic IBTC Bank"), QStringLiteral("221")},
        {QStringLiteral("Standard Chartered Bank"), QStringLiteral("068")},
        {QStringLiteral("Sterling Bank"), QStringLiteral("232")},
        {QStringLiteral("SunTrust Bank"), QStringLiteral("100")},
        {QStringLiteral("TAJBank"), QStringLiteral("302")},
        {QStringLiteral("Titan Trust Bank"), QStringLiteral("102")},
        {QStringLiteral("Union Bank of Nigeria"), QStringLiteral("032")},
        {QStringLiteral("United Bank for Africa"), QStringLiteral("033")},
        {QStringLiteral("Unity Bank"), QStringLiteral("215")},
        {QStringLiteral("Wema Bank"), QStringLiteral("035")},
        {QStringLiteral("Zenith Bank"), QStringLiteral("057")},
    };
    return banks;
}

// Compares the whole code exactly: "058" finds Guaranty Trust Bank, while "58" gives null. The
// first match wins, so a code added to the table must not repeat one already there. The entry
// belongs to the table and must not be deleted by the caller.
const NigerianBank *bankByCode(const QString &code)
{
    for (const NigerianBank &bank : nigerianBanks())
        if (bank.code == code)
            return &bank;
    return nullptr;
}

} // namespace korvex
