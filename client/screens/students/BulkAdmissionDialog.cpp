/*
 * Takes a spreadsheet from the file picker to one bulk write. A coroutine reads the sheet and
 * turns it into rows held by the preview model; submit() filters and checks those rows, and a
 * second coroutine sends them through the mutation queue. What is visible and enabled follows from
 * the row count, m_reading and m_busy, so a change to one of them has to be followed by
 * updateState(). The arms must be set before a file is read, because the matcher is handed over
 * when the rows are built.
 */
#include "BulkAdmissionDialog.h"

#include "ImportPreviewModel.h"
#include "ImportPreviewView.h"
#include "StudentMessages.h"

#include "kit/ErrorBanner.h"
#include "kit/FileDialogs.h"
#include "kit/Icons.h"
#include "kit/WorkbookReadJob.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// How an .xlsx sheet showed its numbers (a .xls keeps its formats where this cannot read them).
SheetNumberFormats numberFormatsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // An .xlsx file is a ZIP archive, and those begin with the bytes PK. Other content gives
    // default formats, just as a file that cannot be opened does, so the import goes on without
    // them.
    return bytes.startsWith("PK") ? SheetNumberFormats::fromXlsx(bytes) : SheetNumberFormats();
}

} // namespace

BulkAdmissionDialog::BulkAdmissionDialog(QWidget *owner, MutationQueue *queue)
    : Modal(owner, u"Bulk Student Admissions"_s), m_queue(queue)
{
    setObjectName(u"bulkAdmissionDialog"_s);
    setHeaderIcon(u"upload"_s);
    setWide(true);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(14);
    auto *help = new QLabel(u"Upload an Excel (.xlsx or .xls) file. Columns: First Name, Last Name, Gender, "
                            "Registration Number, Class (e.g. JSS1 A), Guardian Name, Guardian Phone, Relationship, "
                            "Address, City, State. Optional: Email, Guardian Email."_s,
                            body);
    help->setTextFormat(Qt::PlainText);
    help->setObjectName(u"bulkAdmissionHelp"_s);
    help->setWordWrap(true);
    column->addWidget(help);

    m_browse = new QPushButton(body);
    m_browse->setObjectName(u"bulkAdmissionBrowse"_s);
    m_browse->setIcon(icon(u"file-spreadsheet"_s, {}, 28));
    m_browse->setIconSize(QSize(28, 28));
    m_browse->setText(u"Click to browse spreadsheet file\n.xlsx or .xls files only"_s);
    m_browse->setCursor(Qt::PointingHandCursor);
    connect(m_browse, &QPushButton::clicked, this, &BulkAdmissionDialog::browse);
    column->addWidget(m_browse);

    m_progressLabel = new QLabel(body);
    m_progressLabel->setTextFormat(Qt::PlainText);
    m_progressLabel->setObjectName(u"bulkAdmissionProgressLabel"_s);
    m_progress = new QProgressBar(body);
    m_progress->setObjectName(u"bulkAdmissionProgress"_s);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progressLabel);
    column->addWidget(m_progress);

    m_error = new ErrorBanner(body);
    column->addWidget(m_error);
    m_serviceErrorList = new QLabel(body);
    m_serviceErrorList->setTextFormat(Qt::PlainText);
    m_serviceErrorList->setObjectName(u"bulkAdmissionServiceErrors"_s);
    m_serviceErrorList->setWordWrap(true);
    m_serviceErrorList->setTextFormat(Qt::PlainText);
    column->addWidget(m_serviceErrorList);

    m_model = new ImportPreviewModel(this);
    m_preview = new ImportPreviewView(m_model, body);
    column->addWidget(m_preview);
    setBody(body);

    m_clear = addFooterButton(u"Clear"_s);
    connect(m_clear, &QPushButton::clicked, this, &BulkAdmissionDialog::clearRows);
    // Created without a text because updateState() writes the label, which carries the current row
    // count.
    m_import = addFooterButton(QString(), u"primary"_s);
    connect(m_import, &QPushButton::clicked, this, &BulkAdmissionDialog::submit);
    // Has to come last: it touches the preview, the progress widgets and both footer buttons,
    // which must exist by then.
    updateState();
}

// Replaces the matcher only. Rows already in the preview are not rebuilt, so new arms count from
// the next file read.
void BulkAdmissionDialog::setArms(const QJsonArray &arms)
{
    m_matcher = ClassArmMatcher(arms);
}

const QList<StudentImportRow> &BulkAdmissionDialog::rows() const
{
    return m_model->rows();
}

QString BulkAdmissionDialog::errorMessage() const
{
    return m_error->message();
}

void BulkAdmissionDialog::open()
{
    ++m_readSeq; // a read still running for an earlier opening no longer counts
    m_reading = false;
    setError({});
    m_model->setRows({});
    updateState();
    Modal::open();
}

// The task from readFile() is not awaited: it runs to its first suspension, then control returns
// to the event loop. An empty path means that no file was picked and leaves the dialog as it is.
void BulkAdmissionDialog::browse()
{
    fileDialogs::Request request;
    request.parent = this;
    request.caption = u"Bulk Student Admissions"_s;
    request.filter = u"Spreadsheets (*.xlsx *.xls)"_s;
    const QString path = fileDialogs::openFileName(request);
    if (!path.isEmpty())
        readFile(path);
}

// The path is taken by value because the coroutine still needs it after it has been suspended,
// when a caller's string may be gone.
QCoro::Task<void> BulkAdmissionDialog::readFile(QString path)
{
    QPointer<BulkAdmissionDialog> self(this);
    // Each read takes its own number. If read 1 ends after read 2 has begun, it holds 1 while
    // m_readSeq is 2, and its result is dropped.
    const int seq = ++m_readSeq;
    m_reading = true;
    setError({});
    m_model->setRows({});
    // Brings back a percentage scale, since send() leaves the bar with the range 0 to 0.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progressLabel->setText(u"Reading spreadsheet…"_s);
    updateState();
    // The callback holds its own guarded pointer, so a progress report that arrives after the bar
    // is destroyed does nothing.
    QPointer<QProgressBar> bar(m_progress);
    // A named local: GCC 12 destroys temporaries of a co_await expression twice.
    std::function<void(int)> onProgress = [bar](int percent) {
        if (bar)
            bar->setValue(percent);
    };
    const WorkbookReadResult read = co_await readWorkbookRowsAsync(path, onProgress);
    // The dialog is tested before its member is read, as it may have been destroyed during the
    // wait. A superseded read leaves m_reading alone, because the flag now belongs to the newer
    // read or opening, and it does not emit readFinished().
    if (!self || seq != m_readSeq)
        co_return;
    m_reading = false;
    // On failure the model stays empty, as it was cleared before the read, so the browse button
    // comes back for another try.
    if (!read.ok())
        setError(u"Failed to parse Excel file."_s);
    else
        m_model->setRows(studentimport::fromSheet(read.rows, m_matcher, numberFormatsOf(path)));
    updateState();
    Q_EMIT readFinished();
}

// Fills the preview without a file. Unlike clearRows(), it leaves a shown error in place.
void BulkAdmissionDialog::setRows(const QList<StudentImportRow> &rows)
{
    m_model->setRows(rows);
    updateState();
}

void BulkAdmissionDialog::clearRows()
{
    // A fresh start: the refusal of the rows just dropped no longer applies.
    setError({});
    m_model->setRows({});
    updateState();
}

// Replaces the message and the list together: a call without serviceErrors also drops the earlier
// list, and setError({}) resets both. Two service errors become two bulleted lines in one label.
void BulkAdmissionDialog::setError(const QString &message, const QStringList &serviceErrors)
{
    m_error->setMessage(message);
    m_serviceErrors = serviceErrors;
    QStringList lines;
    for (const QString &e : serviceErrors)
        lines << u"• "_s + e;
    m_serviceErrorList->setText(lines.join(u'\n'));
    m_serviceErrorList->setVisible(!serviceErrors.isEmpty());
}

// With 3 rows and no write running, the preview, Clear and "Import 3 Students" show and the browse
// button is hidden. A running write disables both footer buttons and closing. A running read
// leaves closing enabled, since open() makes its result stale.
void BulkAdmissionDialog::updateState()
{
    const qsizetype n = m_model->rowCount();
    const bool hasRows = n > 0;
    m_preview->setVisible(hasRows);
    m_browse->setVisible(!hasRows);
    m_browse->setEnabled(!m_reading);
    m_progress->setVisible(m_reading || m_busy);
    m_progressLabel->setVisible(m_reading || m_busy);
    m_clear->setVisible(hasRows);
    m_clear->setEnabled(!m_busy);
    m_import->setVisible(hasRows);
    m_import->setText(u"Import %1 Students"_s.arg(n));
    m_import->setEnabled(!m_busy);
    setClosingEnabled(!m_busy);
}

void BulkAdmissionDialog::submit()
{
    if (m_busy)
        return;
    // The refusal check and the payload work on the same kept list, so what was checked is what is
    // sent. A refusal leaves the rows in the preview.
    const QList<StudentImportRow> kept = studentimport::keptRows(m_model->rows());
    if (kept.isEmpty())
        return;
    if (const auto refusal = studentimport::refusal(kept)) {
        setError(*refusal);
        return;
    }
    setError({});
    send(studentimport::payload(kept));
}

QCoro::Task<void> BulkAdmissionDialog::send(QJsonArray payload)
{
    if (!m_queue)
        co_return;
    QPointer<BulkAdmissionDialog> self(this);
    m_busy = true;
    // The service may take a while over a long sheet: the bar runs until it answers.
    m_progress->setRange(0, 0);
    m_progressLabel->setText(u"Importing %1 students…"_s.arg(payload.size()));
    updateState();
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/student/bulk-create"_s;
    d.payload = payload;
    d.displaySnapshot =
        snapshotSaying(payload.size() == 1 ? u"Admit 1 student"_s : u"Admit %1 students"_s.arg(payload.size()));
    const RunResult result = co_await m_queue->run(d);
    if (!self)
        co_return;
    // Closing is disabled while m_busy is set, so the flag is cleared and updateState() run before
    // close() is reached. On an error the rows stay in the model and can be sent again.
    m_busy = false;
    updateState();
    if (!result.ok()) {
        setError(studentmessages::serviceOr(result.error(), u"Bulk admission failed."_s),
                 studentmessages::serviceErrors(result.error()));
        co_return;
    }
    close();
    m_model->setRows({});
    updateState();
    // The count comes from the payload because the model has been emptied by now.
    Q_EMIT imported(result.outcome(), int(payload.size()));
}

} // namespace korvex
