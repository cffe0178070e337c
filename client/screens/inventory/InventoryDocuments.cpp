/*
 * Turns a list of inventory items into the two forms in which the register leaves the program: a
 * print document and the rows of a workbook. Both take the items as given, so the caller decides
 * what is filtered. The per-item figures and labels come from the item and the inventory helpers,
 * and the printed totals come from totalsOf. The column names in the workbook rows tie them to the
 * cell kinds given beside them.
 */
#include "InventoryDocuments.h"

#include "kit/Money.h"

namespace korvex::inventorydocs {

using namespace Qt::Literals::StringLiterals;
using inventory::InventoryItem;

PrintDocument registerDocument(const QList<InventoryItem> &items, const QString &schoolName, const QString &search)
{
    PrintDocument doc;
    doc.schoolName = schoolName;
    doc.title = u"Inventory"_s;
    doc.details = {search.isEmpty() ? u"All items"_s : u"Search: "_s + search, printedAtLine()};
    doc.orientation = QPageLayout::Landscape;
    PrintSection section;
    PrintTable &t = section.table;
    t.headings = {u"Item"_s,  u"Category"_s, u"Stock"_s,    u"Min."_s,  u"Unit cost"_s,
                  u"Value"_s, u"Location"_s, u"Supplier"_s, u"Status"_s};
    t.weights = {2.4, 1.6, 1.1, 0.6, 1.1, 1.3, 1.5, 1.5, 1.0};
    // Zero-based columns: stock, minimum, unit cost and value. This list, the weights and every
    // row must follow the order of the nine headings.
    t.rightAligned = {2, 3, 4, 5};
    for (const InventoryItem &i : items)
        t.rows.append({i.itemName, i.category, i.stockText(), inventory::numberText(i.minThreshold),
                       formatNairaKobo(i.unitCostKobo), i.valueKobo() ? formatNairaKobo(*i.valueKobo()) : inventory::tooLargeText(), i.location, i.supplier,
                       inventory::statusLabel(i.status)});
    // The count can be lower than the number of rows printed, because totalsOf leaves out a
    // refused addition while the loop above still prints it.
    const inventory::Totals totals = inventory::totalsOf(items);
    const QString totalValue = totals.valueTooLarge ? inventory::tooLargeText() : formatNairaKobo(totals.valueKobo);
    t.totals = {
        {u"Total"_s, u"%1 items"_s.arg(totals.items), {}, {}, {}, totalValue, {}, {}, {}}};
    section.closing = {u"Items: %1 · Value: %2 · Low stock: %3 · Out of stock: %4"_s.arg(totals.items)
                           .arg(totalValue)
                           .arg(totals.lowStock)
                           .arg(totals.outOfStock)};
    doc.sections = {section};
    return doc;
}

WorkbookRows registerRows(const QList<InventoryItem> &items)
{
    WorkbookRows rows;
    for (const InventoryItem &i : items)
        rows.append(OrderedRecord{{u"Item"_s, i.itemName},
                                  {u"Category"_s, i.category},
                                  {u"Quantity"_s, i.quantity},
                                  {u"Unit"_s, i.unit},
                                  {u"Minimum"_s, i.minThreshold},
                                  {u"Unit Cost"_s, nairaFromKobo(i.unitCostKobo)},
                                  {u"Value"_s, i.valueKobo() ? QJsonValue(nairaFromKobo(*i.valueKobo())) : QJsonValue(inventory::tooLargeText())},
                                  {u"Location"_s, i.location},
                                  {u"Supplier"_s, i.supplier},
                                  {u"Status"_s, inventory::statusLabel(i.status)}});
    return rows;
}

// Keyed by the exact column names registerRows writes, so renaming one there means renaming it
// here. The map is built once, and the reference stays valid between calls.
const ColumnKinds &registerKinds()
{
    static const ColumnKinds kinds{{u"Unit Cost"_s, CellKind::Money}, {u"Value"_s, CellKind::Money}};
    return kinds;
}

} // namespace korvex::inventorydocs
