// korvex-workbook-reader <path>: reads the first sheet of a workbook and writes its rows to the
// standard output in the frames of kit/WorkbookReaderProtocol.h. The application runs it for every
// workbook it imports, under memory and time limits, so that a damaged file which makes a reader
// library fault ends this process and not the application with the user's unsaved work.
#include "kit/Workbook.h"
#include "kit/WorkbookReaderProtocol.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

namespace {

void emitFrame(korvex::workbook_protocol::Kind kind, const QByteArray &payload)
{
    const QByteArray bytes = korvex::workbook_protocol::frame(kind, payload);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            std::_Exit(3);
        written += n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    using namespace korvex::workbook_protocol;
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvex-workbook-reader <workbook>\n");
        return 2;
    }
    const korvex::WorkbookReadResult result = korvex::readWorkbookRows(
        QString::fromLocal8Bit(argv[1]), [](int percent) { emitFrame(Progress, QByteArray(1, char(percent))); });
    if (result.ok())
        emitFrame(Rows, encodeRows(result.rows));
    else if (result.error == korvex::notEnoughMemory())
        emitFrame(OutOfMemory, {});
    else
        emitFrame(Refusal, result.error.toUtf8());
    return 0;
}
