/*
 * Takes a spreadsheet from file choice to a payload ready for import. choose() or a direct call to
 * readFile() starts the coroutine read(), which fills m_rows; refresh() then brings the preview
 * and the buttons in line with m_rows and m_busy. submit() sends on only the importable rows. Code
 * that changes m_rows or m_busy has to call refresh() afterwards, because nothing else updates the
 * widgets.
 */
#include "SubjectImportDialog.h"

#include "kit/ErrorBanner.h"
#include "kit/FileDialogs.h"
#include "kit/Icons.h"
#include "kit/WorkbookReadJob.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

// The parsed rows as the preview shows them.
class SubjectImportPreview : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<SubjectImportRow> rows)
    {
        // The reset pair makes attached views drop their old indexes, since the new rows may
        // differ in number and content.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    // A valid parent has no children: the table is flat, and Qt's model rules expect 0 here.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const SubjectImportRow &r = m_rows.at(index.row());
        switch (index.column()) {
        case 0:
            return r.subjectName;
        case 1:
            // A code that is unset and one that is set but empty look the same here, though
            // payload() treats them differently.
            return r.subjectCode && !r.subjectCode->isEmpty() ? *r.subjectCode : u"—"_s;
        default:
            return r.section;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // value() returns an empty string for a section outside the three headings instead of
        // failing.
        return QStringList{u"Name"_s, u"Code"_s, u"Section"_s}.value(section);
    }

private:
    QList<SubjectImportRow> m_rows;
};

SubjectImportDialog::SubjectImportDialog(QWidget *owner) : Modal(owner, u"Bulk Import Curriculum"_s)
{
    setObjectName(u"subjectImportDialog"_s);
    setWide(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 8, 24, 12);
    layout->setSpacing(12);
    m_error = new ErrorBanner(body);
    auto *help = new QLabel(u"Upload an Excel (.xlsx or .xls) file with columns: Subject Name, Subject Code and "
                            "Section."_s,
                            body);
    help->setWordWrap(true);
    m_browse = new QPushButton(icon(u"upload"_s), u"Click to browse spreadsheet file\n.xlsx or .xls files only"_s, body);
    m_browse->setObjectName(u"subjectImportBrowse"_s);
    m_browse->setProperty("dropArea", true);
    m_browse->setMinimumHeight(90);
    m_model = new SubjectImportPreview(this);
    m_preview = new QTableView(body);
    m_preview->setObjectName(u"subjectImportPreview"_s);
    m_preview->setModel(m_model);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(200);
    layout->addWidget(m_error);
    layout->addWidget(help);
    layout->addWidget(m_browse);
    layout->addWidget(m_preview);
    setBody(body);
    QPushButton *cancel = addFooterButton(u"Cancel"_s);
    m_clear = addFooterButton(u"Clear"_s);
    m_import = addFooterButton(u"Import 0 Subjects"_s, u"primary"_s);
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    connect(m_clear, &QPushButton::clicked, this, &SubjectImportDialog::clearRows);
    connect(m_import, &QPushButton::clicked, this, &SubjectImportDialog::submit);
    connect(m_browse, &QPushButton::clicked, this, &SubjectImportDialog::choose);
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // Puts the empty state in place: with no rows, the preview and the Clear and Import buttons
    // are hidden.
    refresh();
}

void SubjectImportDialog::open()
{
    // Each opening starts without the rows or the error of the last one.
    setError({});
    m_rows.clear();
    refresh();
    Modal::open();
}

void SubjectImportDialog::setError(const QString &message)
{
    m_error->setMessage(message);
}

QString SubjectImportDialog::error() const
{
    return m_error->message();
}

void SubjectImportDialog::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void SubjectImportDialog::clearRows()
{
    m_rows.clear();
    refresh();
}

// Copies the rows into the preview model and derives each button's state. With 12 rows read, the
// button says "Import 12 Subjects"; with none it is hidden. While busy, browsing and importing are
// disabled but the rows stay visible.
void SubjectImportDialog::refresh()
{
    m_model->setRows(m_rows);
    m_preview->setVisible(!m_rows.isEmpty());
    m_clear->setVisible(!m_rows.isEmpty());
    m_import->setVisible(!m_rows.isEmpty());
    m_import->setText(QStringLiteral("Import %1 Subjects").arg(m_rows.size()));
    m_import->setEnabled(!m_busy);
    m_browse->setEnabled(!m_busy);
}

void SubjectImportDialog::choose()
{
    fileDialogs::Request request;
    request.parent = this;
    request.caption = u"Bulk Import Curriculum"_s;
    request.filter = u"Spreadsheets (*.xlsx *.xls)"_s;
    const QString path = fileDialogs::openFileName(request);
    // An empty path means no file was picked, so the rows already read are kept.
    if (!path.isEmpty())
        readFile(path);
}

void SubjectImportDialog::readFile(const QString &path)
{
    // read() reports its own outcome through the widgets and fileRead(), so nothing is left for
    // the callback to do.
    QCoro::connect(read(path), this, [] {});
}

// The path is taken by value because the coroutine outlives the caller's statement; a reference
// could dangle once it suspends.
QCoro::Task<void> SubjectImportDialog::read(QString path)
{
    // The dialog may be destroyed while the workbook is being read, so the pointer is tested
    // before any member is touched after the wait.
    QPointer<SubjectImportDialog> self(this);
    const int seq = ++m_readSeq;
    const WorkbookReadResult result = co_await readWorkbookRowsAsync(path);
    // Only the latest read may deliver. If file A starts as 1 and file B as 2, A finds m_readSeq
    // at 2 when it finishes and leaves without touching the rows or emitting fileRead().
    if (!self || seq != m_readSeq)
        co_return;
    if (!result.ok()) {
        // A failed read also drops the rows of an earlier good file, so the preview never shows
        // rows beside an error about another file.
        setError(u"Invalid spreadsheet format."_s);
        m_rows.clear();
    } else {
        setError({});
        m_rows = subjects::importRows(result.rows, m_firstSection);
    }
    refresh();
    // Emitted after failure as well as success, once the widgets are up to date.
    Q_EMIT fileRead();
}

void SubjectImportDialog::submit()
{
    if (m_busy)
        return;
    // Rows that are not importable are left out silently as long as at least one other row
    // qualifies; the error appears only when none does.
    QJsonArray kept;
    for (const SubjectImportRow &r : std::as_const(m_rows))
        if (r.importable())
            kept.append(r.payload());
    if (kept.isEmpty()) {
        setError(u"No row has both a subject name and a section to import."_s);
        return;
    }
    Q_EMIT submitted(QJsonObject{{u"subjects"_s, kept}});
}

} // namespace korvex
