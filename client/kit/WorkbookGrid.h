#pragma once

#include "Workbook.h"

#include <QJsonValue>

#include <map>

namespace korvex::workbook_detail {

// The cells of one sheet with a value, by row and column (both from 0), in sheet order.
using CellGrid = std::map<int, std::map<int, QJsonValue>>;

// Records a cell unless it is empty (no value or an empty text); true when it was recorded.
bool putCell(CellGrid &grid, int row, int col, const QJsonValue &value);

// Counts what a sheet fills against the limits while it is read.
class SheetBudget {
public:
    explicit SheetBudget(const WorkbookLimits &limits) : m_limits(limits) {}
    // Puts the cell and answers the refusal once the sheet passes a limit (empty while within them).
    QString put(CellGrid &grid, int row, int col, const QJsonValue &value);

private:
    WorkbookLimits m_limits;
    qint64 m_cells = 0;
};

// The refusals, in the words the user reads.
QString tooManyRows(const WorkbookLimits &limits);
QString tooManyCells(const WorkbookLimits &limits);
QString tooLargeUnpacked(const WorkbookLimits &limits);
QString tooManyTexts(const WorkbookLimits &limits);

// The first line with a value gives the headings; every later line with a value under a heading
// becomes one record. `progress` (optional) is told the share done, 0 to 100.
WorkbookRows recordsFromGrid(const CellGrid &grid, const std::function<void(int)> &progress = {});

} // namespace korvex::workbook_detail
