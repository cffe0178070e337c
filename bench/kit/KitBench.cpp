// What a user waits for in the kit: a bulk-admission workbook turned into rows, a zip bomb refused,
// a chart repainted under the pointer, and a money column formatted. Prints medians of several runs;
// not a test.
#include "kit/Chart.h"
#include "kit/FormatNaira.h"
#include "kit/Money.h"
#include "kit/Workbook.h"
#include "kit/WorkbookReadJob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds each input once, outside the clock, then times only the work on it. One helper runs a job
// repeatedly on the monotonic clock and returns the middle time; another packs named parts into an
// in-memory zip, which the bomb builder uses to wrap one long sheet as a workbook. The main
// function takes the four jobs in turn, printing figures to stdout and unexpected results to
// stderr. Runs must be at least 1, and an odd count gives a true middle: 7 runs pick index 3, 31
// pick index 15.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close drops the archive's reference to the source; this extra one keeps the buffer alive
    // to be read back below, until zip_source_free.
    zip_source_keep(out);
    zip_t *z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    // The zero passed as the last argument of zip_source_buffer leaves the bytes owned by the
    // caller. libzip reads them only in zip_close, so entries must outlive that call.
    for (const auto &[name, content] : entries)
        zip_file_add(z, name.constData(), zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0),
                     ZIP_FL_OVERWRITE);
    zip_close(z);
    QByteArray bytes;
    zip_source_open(out);
    zip_source_seek(out, 0, SEEK_END);
    // The position at the end of the finished archive is its size, so the array is sized before
    // rewinding and reading.
    bytes.resize(qsizetype(zip_source_tell(out)));
    zip_source_seek(out, 0, SEEK_SET);
    zip_source_read(out, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

// The header counts as a line: 60000 gives row 1 plus 59,999 one-cell rows. Near-identical rows
// deflate to a small archive.
QByteArray rowBomb(int lines)
{
    QByteArray rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Surname</t></is></c></row>)";
    for (int r = 2; r <= lines; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</v></c></row>";
    const QByteArray sheet = R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                             rows + "</sheetData></worksheet>";
    // The workbook part names the sheet by rId1 and the rels part maps that id to the sheet's
    // path, so the two ids must match.
    return zipOf({{"[Content_Types].xml", "<Types/>"},
                  {"xl/workbook.xml", R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
                  {"xl/_rels/workbook.xml.rels", R"(<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
                  {"xl/worksheets/sheet1.xml", sheet}});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // A bulk admission of 5,000 students, twelve columns, as the export writes it.
    WorkbookRows roster;
    for (int i = 0; i < 5000; ++i) {
        OrderedRecord r;
        for (const char *key : {"Surname", "First Name", "Other Name", "Gender", "Date of Birth", "Class",
                                "Guardian", "Phone", "Email", "Address", "State", "LGA"})
            r.append({QString::fromLatin1(key), u"%1 %2"_s.arg(QString::fromLatin1(key)).arg(i)});
        roster << r;
    }
    const QString path = dir.filePath(u"roster.xlsx"_s);
    writeWorkbook(roster, u"Students"_s, path);
    // Waiting for the task spins an event loop here, so the figure includes the handover to the
    // worker and back.
    const double readMs = medianMs(7, [&] {
        const WorkbookReadResult r = QCoro::waitFor(readWorkbookRowsAsync(path));
        if (r.rows.size() != 5000)
            std::fprintf(stderr, "roster read gave %lld rows\n", qlonglong(r.rows.size()));
    });
    std::printf("read 5,000-row roster (worker thread, to rows)   median %8.1f ms\n", readMs);

    const QByteArray bomb = rowBomb(60000);
    std::printf("  (the bomb is refused with: %s)\n", qPrintable(readWorkbookBytes(bomb).error));
    const double bombMs = medianMs(7, [&] {
        const WorkbookReadResult r = readWorkbookBytes(bomb);
        if (r.ok())
            std::fprintf(stderr, "the bomb was read\n");
    });
    // The size shown is that of the compressed archive, rounded down to whole KB.
    std::printf("refuse a %lld KB zip of 60,000 rows               median %8.1f ms\n", qlonglong(bomb.size() / 1024),
                bombMs);

    BarChart chart;
    QList<ChartDatum> arms;
    for (int i = 0; i < 24; ++i)
        arms.append({u"JSS %1 Sapphire"_s.arg(i), double(20 + i % 9), {}});
    chart.setData(arms);
    chart.resize(720, 320);
    QImage canvas(chart.size(), QImage::Format_ARGB32_Premultiplied);
    // The painter lives inside the lambda, so starting and ending it is timed too; the chart
    // itself is never shown.
    const double paintMs = medianMs(31, [&] {
        QPainter p(&canvas);
        chart.render(&p);
    });
    std::printf("paint a 24-bar chart at 720 x 320                median %8.2f ms\n", paintMs);

    QList<Kobo> amounts;
    // Amounts run from 0 to 9999 * 123457 = 1,234,446,543 kobo, so the column mixes short and long
    // figures.
    for (int i = 0; i < 10000; ++i)
        amounts << Kobo(i) * 123457;
    const double moneyMs = medianMs(31, [&] {
        // Summing the lengths makes use of every formatted string, so the formatting cannot be
        // dropped as unused work.
        qsizetype length = 0;
        for (Kobo k : amounts)
            length += formatNairaKobo(k).size();
        if (length == 0)
            std::fprintf(stderr, "nothing formatted\n");
    });
    std::printf("format a 10,000-row money column                 median %8.2f ms\n", moneyMs);
    return 0;
}
