/*
 * Keeps the full transaction list in m_all and hands the base model only the rows that match the
 * search. A new list or a new search runs the same filter again, so either may be set first.
 * data() then reads from the filtered records.
 */
#include "SubscriptionLedgerModel.h"

#include "screens/finance-common/FinanceTable.h"

#include <QDateTime>
#include <QLocale>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

SubscriptionLedgerModel::SubscriptionLedgerModel(QObject *parent)
    : PagedTableModel({u"Transaction Reference"_s, u"Amount"_s, u"Coverage Period"_s, u"Date"_s, u"Status"_s}, parent)
{
}

void SubscriptionLedgerModel::setTransactions(QList<SubscriptionTransaction> list)
{
    m_all = std::move(list);
    apply();
}

void SubscriptionLedgerModel::setSearch(const QString &text)
{
    m_search = text;
    apply();
}

void SubscriptionLedgerModel::apply()
{
    QList<SubscriptionTransaction> shown;
    for (const SubscriptionTransaction &t : std::as_const(m_all))
        if (subscription::matches(t, m_search))
            shown.append(t);
    setRecords(std::move(shown));
    // A shorter result may not reach the page that was open, so each filtering starts again at the
    // first.
    setPage(1);
}

QString SubscriptionLedgerModel::localDate(const QString &iso)
{
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // Text that does not parse falls back to its first ten characters, the date part of an ISO
    // timestamp.
    if (!when.isValid())
        return iso.left(10);
    // Converting to local time can move the day: 2024-01-31T23:30:00.000Z reads 1 Feb 2024 on a
    // computer at UTC+1.
    return QLocale(QLocale::English, QLocale::Nigeria).toString(when.toLocalTime().date(), u"d MMM yyyy"_s);
}

QVariant SubscriptionLedgerModel::data(const QModelIndex &index, int role) const
{
    const SubscriptionTransaction *t = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!t)
        return {};
    // Answered before the display-role check below, which would return nothing for it. A status
    // other than "successful" or "pending" gets the "bad" tone.
    if (role == finance::ToneRole && index.column() == StatusColumn)
        return t->status == u"successful"_s ? u"good"_s : t->status == u"pending"_s ? u"wait"_s : u"bad"_s;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ReferenceColumn:
        return t->reference;
    case AmountColumn:
        return formatNairaKobo(t->amount);
    case PeriodColumn:
        return t->subscriptionPeriod;
    case DateColumn:
        return localDate(t->createdAt);
    case StatusColumn:
        return t->status.toUpper();
    default:
        return {};
    }
}

} // namespace korvex
