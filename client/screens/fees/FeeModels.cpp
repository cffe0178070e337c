/*
 * Feeds the two fee tables with cell text, tones and secondary lines, and filters the payments.
 * The full payment list stays in m_all beside a parallel list of lower-cased search texts. A
 * change of list, search or status reruns one filter, which hands the matches to the paged base
 * and goes back to page 1. Schedules take no filter, but a waiting mark changes how their status
 * looks.
 */
#include "FeeModels.h"

#include "kit/QueuedInList.h"
#include "screens/finance-common/FinanceTable.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

FeeTransactionModel::FeeTransactionModel(QObject *parent)
    : PagedTableModel({u"Reference"_s, u"Student Name"_s, u"Section / Term"_s, u"Amount"_s, u"Date"_s, u"Status"_s,
                       u"Receipt"_s},
                      parent)
{
}

// The two lists share their indexes: m_haystacks[i] belongs to m_all[i], so both are rebuilt
// before applyFilter reads them side by side. For a student Ada with reference T12, a search for
// "ada" or "t1" matches, while "adat" does not, because the separator stands between them.
void FeeTransactionModel::setTransactions(QList<FeeTransaction> transactions)
{
    m_all = std::move(transactions);
    m_haystacks.clear();
    m_haystacks.reserve(m_all.size());
    // Name and reference in one text, with a separator no search can span.
    for (const FeeTransaction &t : std::as_const(m_all))
        m_haystacks.append(t.studentName.toLower() + QChar(0x1F) + t.reference.toLower());
    applyFilter();
}

void FeeTransactionModel::setSearch(const QString &text)
{
    m_search = text;
    applyFilter();
}

void FeeTransactionModel::setStatus(const QString &status)
{
    // Empty text means no status filter. Other values are compared with the record's status
    // exactly, case included.
    m_status = status.isEmpty() ? kAllStatuses : status;
    applyFilter();
}

void FeeTransactionModel::applyFilter()
{
    const QString needle = m_search.toLower();
    QList<FeeTransaction> shown;
    shown.reserve(m_all.size());
    for (qsizetype i = 0; i < m_all.size(); ++i) {
        const FeeTransaction &t = m_all.at(i);
        // A payment must pass both tests to be shown; an empty search lets everything through.
        if (m_status != kAllStatuses && t.status != m_status)
            continue;
        if (!needle.isEmpty() && !m_haystacks.at(i).contains(needle))
            continue;
        shown.append(t);
    }
    setRecords(std::move(shown));
    setPage(1);
}

QVariant FeeTransactionModel::data(const QModelIndex &index, int role) const
{
    // Without a record every role gets an empty value.
    const FeeTransaction *t = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!t)
        return {};
    if (role == finance::ToneRole) {
        // Any status other than successful or pending, an empty one included, gets the bad tone.
        if (index.column() == StatusColumn)
            return t->status == u"successful"_s ? u"good"_s : t->status == u"pending"_s ? u"wait"_s : u"bad"_s;
        if (index.column() == ReceiptColumn)
            return u"action"_s;
        return {};
    }
    // When one of the two is missing, joining them bare gives the other without a stray separator;
    // when both are missing the line is empty.
    if (role == finance::SubtextRole && index.column() == StudentColumn)
        return t->classCode.isEmpty() || t->registrationNumber.isEmpty()
                   ? t->classCode + t->registrationNumber
                   : t->classCode + u" · "_s + t->registrationNumber;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ReferenceColumn:
        return t->reference;
    case StudentColumn:
        return t->studentName;
    case SectionTermColumn:
        return t->section + u" • "_s + t->term;
    case AmountColumn:
        return formatNairaKobo(t->amount);
    case DateColumn:
        return t->date;
    case StatusColumn:
        return t->status.isEmpty() ? u"unknown"_s : t->status;
    // Blank for payments that did not succeed, in step with FeesScreen::openReceipt, which ignores
    // those rows.
    case ReceiptColumn:
        return t->isSuccessful() ? u"Receipt"_s : QString();
    default:
        return {};
    }
}

FeeScheduleModel::FeeScheduleModel(QObject *parent)
    : PagedTableModel({u"Section"_s, u"Session & Term"_s, u"Standard Fee"_s, u"Late Penalty"_s, u"Due Date"_s,
                       u"Status"_s, u"Action"_s},
                      parent)
{
}

QVariant FeeScheduleModel::data(const QModelIndex &index, int role) const
{
    const FeeSchedule *s = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!s)
        return {};
    if (role == finance::ToneRole) {
        // A waiting mark outranks the schedule's own status: an active schedule whose mark starts
        // with "Refused" is toned bad, and one with another mark wait, not good.
        if (index.column() == StatusColumn && !s->waitingMark.isEmpty())
            return s->waitingMark.startsWith(u"Refused"_s) ? u"bad"_s : u"wait"_s;
        if (index.column() == StatusColumn)
            return s->isActive() ? u"good"_s : u"neutral"_s;
        if (index.column() == ActionColumn)
            return u"action"_s;
        return {};
    }
    // The mark also sits under the section, which a narrow window always shows.
    if (role == finance::SubtextRole && index.column() == SectionColumn && !s->waitingMark.isEmpty())
        return s->waitingMark;
    if (role == Qt::ToolTipRole && (index.column() == StatusColumn || index.column() == SectionColumn) &&
        !s->waitingMark.isEmpty())
        return s->waitingMark;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SectionColumn:
        return s->section;
    case SessionTermColumn:
        return s->session + u" • "_s + s->term;
    case FeeColumn:
        return formatNairaKobo(s->amount);
    case PenaltyColumn:
        return formatNairaKobo(s->lateFees);
    case DueColumn:
        return s->closeDate;
    case StatusColumn:
        // The cell has room for a shortened mark; the tooltip gives the full text.
        return s->waitingMark.isEmpty() ? s->status : queuedinlist::shortMark(s->waitingMark, 22);
    case ActionColumn:
        return u"View Details"_s;
    default:
        return {};
    }
}

} // namespace korvex
