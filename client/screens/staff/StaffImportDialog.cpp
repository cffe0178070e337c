/*
 * Lets the user pick a staff spreadsheet, previews its rows and offers the usable ones for import.
 * browse() passes the chosen path to loadFile(), which reads the workbook asynchronously and hands
 * the converted rows to setRows(); this fills the table model and the import plan together. The
 * dialog does not import anything itself: it emits importRequested with the kept rows, and its
 * owner reports back through setBusy(), setError() and setRefusedRows(). The stacked pages follow
 * the rows, with the file picker at index 0 and the preview at index 1.
 */
#include "StaffImportDialog.h"

#include "kit/ErrorBanner.h"
#include "kit/FileDialogs.h"
#include "kit/Icons.h"
#include "kit/WorkbookReadJob.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace korvex {

using namespace staff;

// The reset calls must enclose the assignment, so that attached views drop their old indexes and
// ask for the row count again.
void StaffImportModel::setRows(QList<ImportRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The table is flat. Qt asks for the children of cells as well, and a valid parent must answer 0
// here and in columnCount().
int StaffImportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StaffImportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant StaffImportModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const ImportRow &r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.firstName + QLatin1Char(' ') + r.surname;
    case 1:
        return r.staffId;
    default:
        return r.staffType;
    }
}

QVariant StaffImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // value() returns an empty string for a section outside the three titles, where at() would
    // assert.
    return QStringList{QStringLiteral("Name"), QStringLiteral("Staff ID"), QStringLiteral("Role")}.value(section);
}

// The member widgets are created without a parent and are taken over as they are added to the
// layouts and the stack below; the model belongs to the dialog from the start.
StaffImportDialog::StaffImportDialog(QWidget *owner)
    : Modal(owner, QStringLiteral("Bulk Staff & Faculty Admissions")), m_model(new StaffImportModel(this)),
      m_pages(new QStackedWidget), m_error(new ErrorBanner), m_leftOut(new QLabel), m_refused(new QLabel),
      m_table(new QTableView)
{
    setObjectName(QStringLiteral("staffImportDialog"));
    setHeaderIcon(QStringLiteral("upload"));
    setWide(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(12);
    auto *explain = new QLabel(body);
    explain->setTextFormat(Qt::RichText);
    explain->setWordWrap(true);
    explain->setText(QStringLiteral("Upload an Excel (.xlsx or .xls) file. Columns: <code>Full Name</code> (or "
                                    "<code>First Name</code>/<code>Surname</code>), <code>Staff ID</code>, "
                                    "<code>Email</code>, <code>Phone</code>, <code>Gender</code>, <code>Role</code>."));
    layout->addWidget(explain);
    layout->addWidget(m_error);
    m_refused->setObjectName(QStringLiteral("staffImportRefused"));
    m_refused->setTextFormat(Qt::PlainText);
    m_refused->setWordWrap(true);
    m_refused->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_refused->setProperty("status", QStringLiteral("bad"));
    m_refused->hide();
    layout->addWidget(m_refused);

    auto *picker = new QWidget;
    auto *pickerLayout = new QVBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 8, 0, 8);
    m_browse = new QPushButton(icon(QStringLiteral("file-spreadsheet")),
                               QStringLiteral("Click to browse spreadsheet file"), picker);
    m_browse->setObjectName(QStringLiteral("browseStaffSheet"));
    m_browse->setProperty("secondary", true);
    m_browse->setMinimumHeight(72);
    auto *hint = new QLabel(QStringLiteral(".xlsx or .xls files only"), picker);
    hint->setProperty("cardMuted", true);
    hint->setAlignment(Qt::AlignCenter);
    pickerLayout->addWidget(m_browse);
    pickerLayout->addWidget(hint);

    auto *preview = new QWidget;
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_table->setModel(m_model);
    m_table->setObjectName(QStringLiteral("staffImportPreview"));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMinimumHeight(220);
    m_leftOut->setObjectName(QStringLiteral("staffImportLeftOut"));
    m_leftOut->setTextFormat(Qt::PlainText);
    m_leftOut->setWordWrap(true);
    m_leftOut->setProperty("status", QStringLiteral("waiting"));
    previewLayout->addWidget(m_table);
    previewLayout->addWidget(m_leftOut);

    m_pages->addWidget(picker);
    m_pages->addWidget(preview);
    layout->addWidget(m_pages);
    setBody(body);

    m_cancel = addFooterButton(QStringLiteral("Cancel"));
    m_clear = addFooterButton(QStringLiteral("Clear"));
    m_import = addFooterButton(QStringLiteral("Import 0 Staff"), QStringLiteral("primary"));
    connect(m_cancel, &QPushButton::clicked, this, &Modal::requestClose);
    connect(m_clear, &QPushButton::clicked, this, &StaffImportDialog::clearRows);
    connect(m_browse, &QPushButton::clicked, this, &StaffImportDialog::browse);
    connect(m_import, &QPushButton::clicked, this, [this] {
        // An import without rows is never requested, even if the click arrives by a route other
        // than the enabled button.
        if (!m_plan.kept.isEmpty())
            Q_EMIT importRequested(m_plan.kept);
    });
    // Has to come last, since setRows() touches the footer buttons created just above. It also
    // gives the dialog its starting state: picker page shown, Clear and Import hidden.
    clearRows();
}

// Removes what an earlier use left behind before the dialog appears: rows, error, refused rows and
// the "Importing…" label. The focus goes to the browse button, which is on the page that
// clearRows() has just brought up.
void StaffImportDialog::openFresh()
{
    clearRows();
    setError({});
    setBusy(false);
    open();
    m_browse->setFocus();
}

void StaffImportDialog::browse()
{
    fileDialogs::Request request;
    request.parent = this;
    request.caption = QStringLiteral("Choose a staff spreadsheet");
    request.filter = QStringLiteral("Spreadsheets (*.xlsx *.xls)");
    // An empty path means that the user cancelled; the dialog then stays as it was.
    const QString path = fileDialogs::openFileName(request);
    if (!path.isEmpty())
        QCoro::connect(loadFile(path), this, [] {});
}

// The path is taken by value because a coroutine keeps its own copy across co_await, whereas a
// reference could outlive the caller's string. rowsParsed follows both a good and a failed read,
// so a listener can wait for either. A failed read leaves the current rows in place.
QCoro::Task<void> StaffImportDialog::loadFile(QString path)
{
    // The dialog may be destroyed while the file is being read. The guard is checked right after
    // co_await, before any member is touched.
    QPointer<StaffImportDialog> self(this);
    setError({});
    // Keeps the user from starting a second read with the button while this one is pending.
    m_browse->setEnabled(false);
    const WorkbookReadResult read = co_await readWorkbookRowsAsync(path);
    if (!self)
        co_return;
    m_browse->setEnabled(true);
    if (!read.ok()) {
        setError(QStringLiteral("Invalid spreadsheet format."));
        Q_EMIT rowsParsed();
        co_return;
    }
    QList<ImportRow> rows;
    for (const OrderedRecord &r : read.rows)
        rows.append(importRowFrom(r));
    setRows(rows);
    Q_EMIT rowsParsed();
}

// The one place where model, plan and widgets change together. The table shows all rows, the
// button counts the kept ones: five rows of which two lack fields give five lines, "Import 3
// Staff" and a note on the other two. If none can be kept, the import button stays visible but
// disabled; with no rows at all the picker page returns.
void StaffImportDialog::setRows(const QList<ImportRow> &rows)
{
    m_model->setRows(rows);
    m_plan = planImport(rows);
    m_pages->setCurrentIndex(rows.isEmpty() ? 0 : 1);
    m_import->setText(QStringLiteral("Import %1 Staff").arg(m_plan.kept.size()));
    m_import->setVisible(!rows.isEmpty());
    m_import->setEnabled(!m_plan.kept.isEmpty());
    m_clear->setVisible(!rows.isEmpty());
    m_leftOut->setText(leftOutText());
    m_leftOut->setVisible(!m_plan.leftOut.isEmpty());
}

QString StaffImportDialog::leftOutText() const
{
    if (m_plan.leftOut.isEmpty())
        return {};
    // The joined reasons are inserted last on purpose: arg() replaces the lowest marker in the
    // whole text, so a "%1" coming from a reason would be filled in by any later call.
    return QStringLiteral("%1 of %2 rows will be left out for missing fields:\n%3")
        .arg(m_plan.leftOut.size())
        .arg(m_model->rowCount())
        .arg(m_plan.leftOut.join(QLatin1Char('\n')));
}

void StaffImportDialog::clearRows()
{
    setRows({});
}

// An empty message also clears the list of refused rows, while a real one leaves the list alone.
// To show both, the two setters can be called in either order, but clearing the error always
// removes the list too.
void StaffImportDialog::setError(const QString &message)
{
    m_error->setMessage(message);
    if (message.isEmpty())
        setRefusedRows({});
}

void StaffImportDialog::setRefusedRows(const QStringList &reasons)
{
    m_refused->setText(reasons.join(QLatin1Char('\n')));
    m_refused->setVisible(!reasons.isEmpty());
}

QString StaffImportDialog::refusedText() const
{
    return m_refused->isHidden() ? QString() : m_refused->text();
}

QString StaffImportDialog::error() const
{
    return m_error->message();
}

// When the work ends, the button returns to the same text and enabled state that setRows() gives
// it, worked out again from the plan, so nothing has to be saved beforehand.
void StaffImportDialog::setBusy(bool busy)
{
    m_import->setEnabled(!busy && !m_plan.kept.isEmpty());
    m_import->setText(busy ? QStringLiteral("Importing…") : QStringLiteral("Import %1 Staff").arg(m_plan.kept.size()));
}

} // namespace korvex
