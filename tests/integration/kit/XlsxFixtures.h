#pragma once

#include <QByteArray>

// The parts of a hand-made .xlsx workbook, in the forms other spreadsheet writers produce.
namespace fixtures {
extern const QByteArray kRootRels;
extern const QByteArray kWorkbook;
extern const QByteArray kWorkbookRels;
extern const QByteArray kShared;
extern const QByteArray kOldSheet;
extern const QByteArray kScoresSheet;
} // namespace fixtures
