/*
 * Turns fee records that are already loaded into output for paper and for spreadsheets. The
 * printed document makes a row for each payment it is given and adds up the totals in the same
 * pass. The workbook functions make named cells, and the two kinds tables say which of those names
 * hold money or dates. Nothing here filters, sorts or fetches, so rows keep the order of the given
 * list. Kobo amounts become formatted text for print and naira values for the workbook.
 */
#include "FeeDocuments.h"

namespace korvex::feedocs {

using namespace Qt::Literals::StringLiterals;

namespace {

QString joined(const QString &a, const QString &b)
{
    return a + u" • "_s + b;
}

} // namespace

QString filterText(const QString &search, const QString &statusLabel)
{
    QString text = u"Status: "_s + statusLabel;
    if (!search.isEmpty())
        text += u" · Search: "_s + search;
    return text;
}

PrintDocument transactionsDocument(const QList<FeeTransaction> &listed, const QString &schoolName,
                                   const QString &filterText)
{
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Payment Transactions"_s;
    doc.details = {filterText, printedAtLine()};
    // Eight columns: across the page, dates and statuses keep to one line.
    doc.orientation = QPageLayout::Landscape;
    PrintSection section;
    section.table.headings = {u"Reference"_s, u"Student Name"_s, u"Class"_s,  u"Section / Term"_s,
                              u"Session"_s,   u"Date"_s,         u"Status"_s, u"Amount"_s};
    // One weight for each heading, in the same order; a column added above also needs a cell in
    // every row and totals line below.
    section.table.weights = {1.5, 2.4, 1.0, 2.2, 1.1, 1.1, 1.1, 1.4};
    // Counted from zero: column 7 is Amount, the last of the eight.
    section.table.rightAligned = {7};
    Kobo all = 0;
    Kobo successful = 0;
    int successfulCount = 0;
    for (const FeeTransaction &t : listed) {
        section.table.rows.append({t.reference, t.studentName, t.classCode, joined(t.section, t.term), t.session,
                                   t.date, t.status, formatNairaKobo(t.amount)});
        all += t.amount;
        // Every listed payment enters the first sum, successful ones the second too. With 500
        // successful and 300 pending, the totals are 800 and 500, and the closing line repeats the
        // 500.
        if (t.isSuccessful()) {
            successful += t.amount;
            ++successfulCount;
        }
    }
    // Label, count, five blank cells and the amount fill the eight columns, which keeps both sums
    // under Amount.
    section.table.totals = {
        {u"Total"_s, u"%1 payments"_s.arg(listed.size()), {}, {}, {}, {}, {}, formatNairaKobo(all)},
        {u"Successful"_s, u"%1 payments"_s.arg(successfulCount), {}, {}, {}, {}, {}, formatNairaKobo(successful)}};
    section.closing = {u"Total collected (successful payments): "_s + formatNairaKobo(successful)};
    doc.sections = {section};
    return doc;
}

WorkbookRows transactionRows(const QList<FeeTransaction> &listed)
{
    WorkbookRows rows;
    for (const FeeTransaction &t : listed) {
        rows.append(OrderedRecord{{u"Reference"_s, t.reference},
                                  {u"Student Name"_s, t.studentName},
                                  {u"Reg. number"_s, t.registrationNumber},
                                  {u"Class"_s, t.classCode},
                                  {u"Section"_s, t.section},
                                  {u"Term"_s, t.term},
                                  {u"Session"_s, t.session},
                                  {u"Amount"_s, nairaFromKobo(t.amount)},
                                  {u"Date"_s, t.date},
                                  {u"Status"_s, t.status}});
    }
    return rows;
}

WorkbookRows scheduleRows(const QList<FeeSchedule> &schedules)
{
    WorkbookRows rows;
    for (const FeeSchedule &s : schedules) {
        rows.append(OrderedRecord{{u"Section"_s, s.section},
                                  {u"Session"_s, s.session},
                                  {u"Term"_s, s.term},
                                  {u"Standard Fee"_s, nairaFromKobo(s.amount)},
                                  {u"Late Penalty"_s, nairaFromKobo(s.lateFees)},
                                  {u"Open Date"_s, s.openDate},
                                  {u"Due Date"_s, s.closeDate},
                                  {u"Status"_s, s.status}});
    }
    return rows;
}

const ColumnKinds &transactionKinds()
{
    // The keys must match the names in transactionRows letter for letter. The table is static
    // because callers receive a reference to it.
    static const ColumnKinds kinds{{u"Amount"_s, CellKind::Money}, {u"Date"_s, CellKind::Date}};
    return kinds;
}

const ColumnKinds &scheduleKinds()
{
    // Tied by name to scheduleRows in the same way; its text columns are left without a kind.
    static const ColumnKinds kinds{{u"Standard Fee"_s, CellKind::Money},
                                   {u"Late Penalty"_s, CellKind::Money},
                                   {u"Open Date"_s, CellKind::Date},
                                   {u"Due Date"_s, CellKind::Date}};
    return kinds;
}

} // namespace korvex::feedocs
