/*
 * Finds the LibreOffice program through the environment and runs it without a window to convert
 * one document, waiting for the result. A caller gets the path of the converted file, or an empty
 * string with the reason in *error.
 */
#include "LoSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

QString LibreOffice::program()
{
    // CMake stores a value ending in NOTFOUND when a program search fails, so that counts as not
    // configured, like an unset variable.
    const QString configured = qEnvironmentVariable("KORVEX_SOFFICE");
    return configured.isEmpty() || configured.endsWith(QLatin1String("NOTFOUND")) ? QString() : configured;
}

QString LibreOffice::convert(const QString &input, const QString &target, const QString &extension,
                             const QString &outDir, QString *error, const QString &inputFilter) const
{
    // A profile of its own keeps the run apart from the user's LibreOffice settings.
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inputFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inputFilter;
    args << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir << input;
    QProcess process;
    process.start(program(), args);
    if (!process.waitForFinished(180000)) {
        process.kill();
        *error = QStringLiteral("soffice did not finish: ") + process.errorString();
        return {};
    }
    // Only the last suffix is replaced: "report.v2.docx" with "pdf" gives "report.v2.pdf".
    const QString out = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + extension);
    if (process.exitCode() != 0 || !QFileInfo::exists(out)) {
        *error = QStringLiteral("soffice failed (%1): %2 %3")
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAllStandardOutput()),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return out;
}
