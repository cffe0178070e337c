/*
 * Takes a spreadsheet from a file chooser or a drop and hands its rows on, without interpreting
 * them. Both routes meet in readFile, which starts the read coroutine. While a read runs the
 * browse button is disabled, which also makes the event filter ignore drops. A good read closes
 * the dialog and emits rowsRead; a failed one emits readFailed and leaves the dialog open for
 * another try.
 */
#include "ScoreImportDialog.h"

#include "kit/FileDialogs.h"
#include "kit/Icons.h"
#include "kit/WorkbookReadJob.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

ScoreImportDialog::ScoreImportDialog(QWidget *owner) : Modal(owner, QStringLiteral("Import Score Sheet Excel"))
{
    setObjectName(QStringLiteral("scoreImportDialog"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(12);
    m_help = new QLabel(QStringLiteral("Upload an Excel file exported from this score sheet (matching reg numbers). "
                                       "Expected columns:"),
                        body);
    m_help->setWordWrap(true);
    m_columns = new QLabel(body);
    m_columns->setObjectName(QStringLiteral("importColumns"));
    m_columns->setWordWrap(true);
    m_browse = new QPushButton(icon(QStringLiteral("upload")),
                               QStringLiteral("Click to browse or drop score sheet Excel"), body);
    m_browse->setObjectName(QStringLiteral("scoreImportBrowse"));
    m_browse->setProperty("dropArea", true);
    m_browse->setMinimumHeight(96);
    layout->addWidget(m_help);
    layout->addWidget(m_columns);
    layout->addWidget(m_browse);
    setBody(body);
    QPushButton *cancel = addFooterButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    connect(m_browse, &QPushButton::clicked, this, &ScoreImportDialog::choose);
    // A spreadsheet dropped on the area is read as if it had been chosen.
    m_browse->setAcceptDrops(true);
    // The drop handling lives in eventFilter, so the area can remain an ordinary push button.
    m_browse->installEventFilter(this);
}

QString ScoreImportDialog::droppedWorkbook(const QMimeData *mime)
{
    // A drop of several files is refused as a whole instead of picking one of them.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().first();
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    // The ending is compared in lower case but the path is returned as written, so "Marks.XLSX" is
    // accepted and still opens on a case-sensitive disk. A URL that is not a local file leaves the
    // path empty and fails the test.
    const QString lower = path.toLower();
    return lower.endsWith(u".xlsx"_s) || lower.endsWith(u".xls"_s) ? path : QString();
}

bool ScoreImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_browse && m_browse->isEnabled()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (!droppedWorkbook(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = droppedWorkbook(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                readFile(path);
                // Returning true keeps the event from the button; drops that do not qualify fall
                // through to the base class.
                return true;
            }
        }
    }
    return Modal::eventFilter(watched, event);
}

void ScoreImportDialog::openFor(int noOfCa)
{
    m_columns->setText(noOfCa == 3 ? QStringLiteral("Reg No, 1st CA Test, 2nd CA Test, 3rd CA Test, Exam")
                                   : QStringLiteral("Reg No, 1st CA Test, 2nd CA Test, Exam"));
    // A read that is still running from an earlier opening may have left the button disabled.
    m_browse->setEnabled(true);
    open();
}

QString ScoreImportDialog::helpText() const
{
    return m_help->text() + QLatin1Char(' ') + m_columns->text();
}

void ScoreImportDialog::choose()
{
    fileDialogs::Request request;
    request.parent = this;
    request.caption = QStringLiteral("Import Score Sheet Excel");
    request.filter = QStringLiteral("Spreadsheets (*.xlsx *.xls)");
    const QString path = fileDialogs::openFileName(request);
    if (!path.isEmpty())
        readFile(path);
}

void ScoreImportDialog::readFile(const QString &path)
{
    QCoro::connect(read(path), this, [] {});
}

// The path is taken by value because the coroutine goes on after its caller's reference may be
// gone.
QCoro::Task<void> ScoreImportDialog::read(QString path)
{
    QPointer<ScoreImportDialog> self(this);
    // Numbers the reads so that only the latest one reports. If read 1 is still waiting when read
    // 2 starts, m_readSeq is 2 and read 1 ends silently.
    const int seq = ++m_readSeq;
    m_browse->setEnabled(false);
    const WorkbookReadResult result = co_await readWorkbookRowsAsync(path);
    // The dialog may have been destroyed during the wait, so self is tested before a member is
    // touched.
    if (!self || seq != m_readSeq)
        co_return;
    m_browse->setEnabled(true);
    if (!result.ok()) {
        Q_EMIT readFailed();
        co_return;
    }
    close();
    Q_EMIT rowsRead(result.rows);
}

} // namespace korvex
