#pragma once

#include <QList>
#include <QString>

namespace korvex {

// A bank the school's fees may be settled to, with the code the Central Bank of Nigeria gives it.
struct NigerianBank {
    QString name;
    QString code;
};

// The banks offered for settlement: First Bank of Nigeria, which a new account starts with, then the
// rest by name.
const QList<NigerianBank> &nigerianBanks();

// The bank with this code, or null.
const NigerianBank *bankByCode(const QString &code);

} // namespace korvex
