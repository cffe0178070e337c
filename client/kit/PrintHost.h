#pragma once

#include "PrintDocument.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QTimer;
class QWidget;

namespace korvex {

// The workspace's print host. A screen hands it a job (one view, or one report card per page); 50 ms
// later the system print dialog opens and the job prints as A4 portrait pages with 10 mm margins,
// backgrounds included, one page per item. A new job before the dialog opens replaces the pending one.
// The host owns the widgets of a job and deletes them when the job ends.
class PrintHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 50;
    static constexpr double kMarginMm = 10.0;

    // Opens the print dialog for `printer`; true when the user chose to print. Replaceable for tests.
    using DialogHook = std::function<bool(QPrinter &printer, QWidget *parent)>;

    explicit PrintHost(QWidget *window, int delayMs = kDelayMs);
    ~PrintHost() override;

    // The host mounted in the workspace, or nullptr.
    static PrintHost *current();

    void printNode(QWidget *view);
    void printReportCards(const QList<QWidget *> &cards);
    // A list as a document: every row, paginated, as text (see PrintDocument).
    void printDocument(const PrintDocument &document);
    bool hasPendingJob() const { return !m_pages.empty() || m_document.has_value(); }

    static DialogHook setDialogHook(DialogHook hook);
    // The system print dialog for a printer (or the hook that stands in for it); true when the user
    // chose to print. Printouts made without the host (the acceptance letter) ask through it too.
    static bool askToPrint(QPrinter &printer, QWidget *parent);

    // Sets A4 portrait with 10 mm margins on a printer.
    static void preparePrinter(QPrinter &printer);
    // Draws each widget as one page, scaled to the page width (and down to the page height when taller).
    static bool renderPages(const QList<QWidget *> &pages, QPrinter &printer);
    // Prints the pages straight to a PDF file, for tests and for saving.
    static bool printToPdf(const QList<QWidget *> &pages, const QString &path);

Q_SIGNALS:
    // The job ended: printed when the dialog was accepted and the pages were drawn.
    void jobFinished(bool printed);

private:
    void setJob(const QList<QWidget *> &pages);
    void clearJob();
    void runJob();

    QPointer<QWidget> m_window;
    QTimer *m_timer;
    std::vector<std::unique_ptr<QWidget>> m_pages;
    std::optional<PrintDocument> m_document;
};

// Hand a job to the mounted print host; without one they do nothing (and delete what they were given).
void printNode(QWidget *view);
void printReportCards(const QList<QWidget *> &cards);
void printDocumentJob(const PrintDocument &document);

} // namespace korvex
