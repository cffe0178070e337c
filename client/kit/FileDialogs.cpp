/*
 * Asks for a path through an installed hook or, without one, the Qt file dialog, and can write
 * bytes to the chosen file. The hooks are shared by the whole process, so whoever installs one
 * should put back the previous one that the setter returns. saveBytes goes through saveFileName,
 * so a save hook steers it too.
 */
#include "FileDialogs.h"

#include "FileNames.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace korvex::fileDialogs {

namespace {
Hook &saveHook()
{
    // Created empty on first use and returned by reference, so setSaveHook can swap it in place;
    // an empty hook tests false.
    static Hook hook;
    return hook;
}
Hook &openHook()
{
    static Hook hook;
    return hook;
}

QString startPath(const QString &suggestedName)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::homePath();
    return suggestedName.isEmpty() ? dir : QDir(dir).filePath(suggestedName);
}
} // namespace

QString saveFileName(const Request &request)
{
    // Suggested names are often built from service text (a class called "JSS 1/A"); the chooser is
    // never offered one that names another folder.
    Request offered = request;
    // cleanFileName turns an empty name into "export", so an empty one is passed over and the
    // dialog opens on the folder alone.
    if (!offered.suggestedName.isEmpty())
        offered.suggestedName = cleanFileName(offered.suggestedName);
    if (saveHook())
        return saveHook()(offered);
    return QFileDialog::getSaveFileName(offered.parent, offered.caption, startPath(offered.suggestedName),
                                        offered.filter);
}

QString openFileName(const Request &request)
{
    if (openHook())
        return openHook()(request);
    return QFileDialog::getOpenFileName(request.parent, request.caption, startPath({}), request.filter);
}

Hook setSaveHook(Hook hook)
{
    return std::exchange(saveHook(), std::move(hook));
}

Hook setOpenHook(Hook hook)
{
    return std::exchange(openHook(), std::move(hook));
}

SaveOutcome saveBytes(const Request &request, const QByteArray &bytes)
{
    SaveOutcome outcome;
    outcome.path = saveFileName(request);
    // The outcome still has its default status, Cancelled.
    if (outcome.path.isEmpty())
        return outcome;
    QSaveFile file(outcome.path);
    // The order matters: commit() replaces the target only after every byte was accepted, and a
    // short write stops before it, leaving an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        outcome.status = SaveOutcome::Status::Failed;
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.status = SaveOutcome::Status::Saved;
    return outcome;
}

} // namespace korvex::fileDialogs
