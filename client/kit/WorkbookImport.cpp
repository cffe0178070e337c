#include "Workbook.h"

#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QStringList>

namespace korvex {

namespace workbook_detail {

WorkbookRows recordsFromGrid(const CellGrid &grid)
{
    WorkbookRows rows;
    auto line = grid.cbegin();
    // The first line holding any value gives the headings.
    while (line != grid.cend() && line->second.empty())
        ++line;
    if (line == grid.cend())
        return rows;

    std::map<int, QString> headings;
    QStringList used;
    for (const auto &[col, value] : line->second) {
        QString heading = json::toText(value);
        if (heading.isEmpty())
            continue; // a column without a heading has no key to file its cells under
        // A repeated heading keeps its data under a numbered key instead of overwriting the first.
        const QString base = heading;
        for (int n = 1; used.contains(heading); ++n)
            heading = base + QLatin1Char('_') + QString::number(n);
        used << heading;
        headings[col] = heading;
    }
    for (++line; line != grid.cend(); ++line) {
        OrderedRecord record;
        for (const auto &[col, value] : line->second) {
            auto heading = headings.find(col);
            if (heading != headings.end())
                record.append({heading->second, value});
        }
        if (!record.isEmpty())
            rows.append(record);
    }
    return rows;
}

void putCell(CellGrid &grid, int row, int col, const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return;
    if (value.isString() && value.toString().isEmpty())
        return;
    grid[row][col] = value;
}

} // namespace workbook_detail

namespace {
constexpr qint64 kMaxWorkbookBytes = 256LL * 1024 * 1024;
const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
} // namespace

WorkbookReadResult readWorkbookBytes(const QByteArray &bytes, const std::function<void(int)> &progress)
{
    WorkbookReadResult result;
    if (bytes.startsWith(kZipMagic))
        result = workbook_detail::readXlsx(bytes, progress);
    else if (bytes.startsWith(kCompoundMagic))
        result = workbook_detail::readXls(bytes, progress);
    else
        result.error = QStringLiteral("The file is not an .xlsx or .xls workbook.");
    if (result.ok() && progress)
        progress(100);
    return result;
}

WorkbookReadResult readWorkbookRows(const QString &path, const std::function<void(int)> &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("The file could not be opened: ") + file.errorString()};
    if (file.size() > kMaxWorkbookBytes)
        return {{}, QStringLiteral("The file is too large to be a workbook this program reads.")};
    return readWorkbookBytes(file.readAll(), progress);
}

} // namespace korvex
