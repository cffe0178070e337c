#pragma once

#include "WorkbookGrid.h"

namespace korvex::workbook_detail {

// Legacy binary (BIFF) workbooks through FreeXL: the first sheet.
WorkbookReadResult readXls(const QByteArray &bytes, const std::function<void(int)> &progress,
                           const WorkbookLimits &limits);

} // namespace korvex::workbook_detail
