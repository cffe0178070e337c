#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace korvex::test {

// Opens a workbook with LibreOffice headless and reads its first sheet back as text lines of cells, the
// way a spreadsheet program sees it. `asShown` gives the cells as formatted ("₦12,345,678.90",
// "2 Mar 2027"); without it numbers come back as the numbers stored. Empty when LibreOffice cannot run.
inline QList<QStringList> readWithLibreOffice(const QString &xlsx, bool asShown)
{
    QTemporaryDir out;
    QTemporaryDir profile;
    QProcess p;
    // Each test keeps its own LibreOffice profile so parallel runs do not wait on each other's lock.
    const QString filter = QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,true,%1")
                               .arg(asShown ? QStringLiteral("true") : QStringLiteral("false"));
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out.path(), xlsx});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QFile csv(QDir(out.path()).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    if (!csv.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(QLatin1Char('\t'));
        for (QString &cell : cells) {
            cell = cell.trimmed();
            if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        rows.append(cells);
    }
    return rows;
}

// The XML of one part of a workbook (an .xlsx is a zip), for what a reader of values cannot see: the
// frozen heading line, the bold heading style.
inline QString workbookPart(const QString &xlsx, const QString &part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace korvex::test
