#pragma once

#include "Workbook.h"

#include <QJsonValue>

#include <map>

namespace korvex::workbook_detail {

// The cells of one sheet with a value, by row and column (both from 0), in sheet order.
using CellGrid = std::map<int, std::map<int, QJsonValue>>;

// Records a cell unless it is empty (no value or an empty text).
void putCell(CellGrid &grid, int row, int col, const QJsonValue &value);

// The first line with a value gives the headings; every later line with a value under a heading
// becomes one record.
WorkbookRows recordsFromGrid(const CellGrid &grid);

} // namespace korvex::workbook_detail
