#pragma once

#include "InventoryRecords.h"

#include "kit/PrintDocument.h"
#include "kit/Workbook.h"

namespace korvex::inventorydocs {

inline const QString kSheetName = QStringLiteral("Inventory");
inline const QString kFileName = QStringLiteral("Korvex_Inventory.xlsx");

// The register's matching items as a document: name, category, stock, unit cost, value, location and
// status, with the number of items and their value at the end.
PrintDocument registerDocument(const QList<inventory::InventoryItem> &items, const QString &schoolName,
                               const QString &search);
WorkbookRows registerRows(const QList<inventory::InventoryItem> &items);
const ColumnKinds &registerKinds();

} // namespace korvex::inventorydocs
