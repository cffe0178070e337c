#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace korvex {

// The platform file choosers behind a replaceable hook, so tests choose paths without a dialog.
// An empty answer means the user cancelled.
namespace fileDialogs {

struct Request {
    QWidget *parent = nullptr;
    QString caption;
    QString suggestedName; // save: the file name offered
    QString filter;        // e.g. "CSV files (*.csv)"
};

using Hook = std::function<QString(const Request &)>;

QString saveFileName(const Request &request);
QString openFileName(const Request &request);

// Replaces the chooser; an empty hook restores the platform dialog. Returns the previous hook.
Hook setSaveHook(Hook hook);
Hook setOpenHook(Hook hook);

// Writes bytes to the file the user picks (atomically: a failed write leaves no partial file).
struct SaveOutcome {
    enum class Status { Saved, Cancelled, Failed };
    Status status = Status::Cancelled;
    QString path;
    QString error; // when Failed
    bool saved() const { return status == Status::Saved; }
};
SaveOutcome saveBytes(const Request &request, const QByteArray &bytes);

} // namespace fileDialogs
} // namespace korvex
