#pragma once

#include "WorkbookGrid.h"

namespace korvex::workbook_detail {

// Office Open XML workbooks: the first sheet in workbook order, shared and inline strings, numbers,
// booleans and cached formula results.
WorkbookReadResult readXlsx(const QByteArray &bytes, const std::function<void(int)> &progress,
                            const WorkbookLimits &limits);

} // namespace korvex::workbook_detail
