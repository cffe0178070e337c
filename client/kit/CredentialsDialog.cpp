/*
 * Shows temporary sign-in details in a table and hands them out as tab-separated clipboard text or
 * a CSV file. The credentials and the login label are the shared state: their setters call
 * fillTable(), which rebuilds the headings, rows and height, and both exports read the same list.
 * setCredentials() has to come before open(), which does nothing with an empty list, and setting
 * an empty list closes the dialog. A failed save appears in a banner until a later save does not
 * fail or new credentials are set.
 */
#include "CredentialsDialog.h"

#include "ErrorBanner.h"
#include "FileDialogs.h"
#include "Icons.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvex {

namespace {
constexpr int kTableMaxHeight = 290;
const QColor kWaitingColor(0xD9, 0x77, 0x06);
const QColor kPrimary(0x00, 0x12, 0xBF);

// Doubling the inner quotes lets a field hold quotes, commas or line breaks and still read as one
// field: 5" wide becomes "5"" wide".
QString quoted(const QString &field)
{
    QString text = field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << quoted(f);
    return out.join(QLatin1Char(','));
}

QWidget *notice(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("credentialsNotice"));
    auto *mark = new QLabel(box);
    mark->setPixmap(iconPixmap(QStringLiteral("key-round"), kWaitingColor, 18, box->devicePixelRatioF()));
    mark->setFixedSize(18, 18);
    auto *text =
        new QLabel(QStringLiteral("These temporary passwords are shown only once. Hand them over privately; each "
                                  "person must set a new password the first time they sign in."),
                   box);
    text->setWordWrap(true);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return box;
}
} // namespace

// The table and the banner are created without a parent and join the body below, before it is
// handed to setBody().
CredentialsDialog::CredentialsDialog(QWidget *owner, int copiedMs)
    : Modal(owner, QStringLiteral("New sign-in details")), m_table(new QTableWidget), m_saveError(new ErrorBanner),
      m_copiedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("credentialsDialog"));
    setHeaderIcon(QStringLiteral("key-round"));
    setWide(true);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(notice(body));
    m_table->setParent(body);
    m_table->setObjectName(QStringLiteral("credentialsTable"));
    m_table->setColumnCount(4);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Set after the general mode, which would overwrite it: the Emailed column fits its content
    // and the other three share the remaining width.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    layout->addWidget(m_table);
    m_saveError->setParent(body);
    layout->addWidget(m_saveError);
    setBody(body);

    m_copy = addFooterButton(QStringLiteral(" Copy"));
    m_copy->setIcon(icon(QStringLiteral("copy")));
    m_download = addFooterButton(QStringLiteral(" Download CSV"));
    m_download->setIcon(icon(QStringLiteral("download")));
    m_done = addFooterButton(QStringLiteral("Done"), QStringLiteral("primary"));
    connect(m_copy, &QPushButton::clicked, this, &CredentialsDialog::copy);
    connect(m_download, &QPushButton::clicked, this, &CredentialsDialog::downloadCsv);
    connect(m_done, &QPushButton::clicked, this, &Modal::requestClose);

    // Starting a timer that is already running restarts it, so after repeated clicks the Copied
    // text lasts a full interval from the last one.
    m_copiedTimer->setSingleShot(true);
    m_copiedTimer->setInterval(copiedMs);
    connect(m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copy->setText(QStringLiteral(" Copy"));
        m_copy->setIcon(icon(QStringLiteral("copy")));
    });
    fillTable();
}

void CredentialsDialog::setCredentials(const QList<SignInCredential> &credentials)
{
    m_credentials = credentials;
    m_saveError->clear();
    // Refilled even for an empty list, so the old passwords leave the table before the dialog
    // closes.
    fillTable();
    if (m_credentials.isEmpty())
        close();
}

void CredentialsDialog::setLoginLabel(const QString &label)
{
    // An empty label falls back to the default, so neither the table nor the CSV file gets a blank
    // heading.
    m_loginLabel = label.isEmpty() ? QStringLiteral("Sign in with") : label;
    fillTable();
}

void CredentialsDialog::open()
{
    if (m_credentials.isEmpty())
        return;
    Modal::open();
}

// Leaves out the emailed flag and a heading line; tabs and line breaks let spreadsheets place the
// text in cells.
QString CredentialsDialog::clipboardText(const QList<SignInCredential> &credentials)
{
    QStringList lines;
    for (const SignInCredential &c : credentials)
        lines << QStringList{c.name, c.login, c.temporaryPassword}.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

// An empty list still gives the heading line. Lines are joined, so the text does not end in a line
// break.
QString CredentialsDialog::csvText(const QList<SignInCredential> &credentials, const QString &loginLabel)
{
    QStringList lines;
    lines << csvLine(
        {QStringLiteral("Name"), loginLabel, QStringLiteral("Temporary password"), QStringLiteral("Emailed")});
    for (const SignInCredential &c : credentials)
        lines << csvLine(
            {c.name, c.login, c.temporaryPassword, c.emailSent ? QStringLiteral("yes") : QStringLiteral("no")});
    return lines.join(QLatin1Char('\n'));
}

void CredentialsDialog::copy()
{
    if (QClipboard *clipboard = QApplication::clipboard()) {
        clipboard->setText(clipboardText(m_credentials));
        m_copy->setText(QStringLiteral(" Copied"));
        m_copy->setIcon(icon(QStringLiteral("check"), kPrimary));
        m_copiedTimer->start();
    }
}

void CredentialsDialog::downloadCsv()
{
    fileDialogs::Request request;
    request.parent = window();
    request.caption = QStringLiteral("Download CSV");
    request.suggestedName = QString::fromLatin1(kFileName);
    request.filter = QStringLiteral("CSV files (*.csv)");
    const auto outcome = fileDialogs::saveBytes(request, csvText(m_credentials, m_loginLabel).toUtf8());
    // Any status other than Failed clears an earlier message.
    if (outcome.status == fileDialogs::SaveOutcome::Status::Failed)
        m_saveError->setMessage(QStringLiteral("The file could not be saved: ") + outcome.error);
    else
        m_saveError->clear();
}

void CredentialsDialog::fillTable()
{
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), m_loginLabel, QStringLiteral("Temporary password"), QStringLiteral("Emailed")});
    // Rows must exist before setItem() and setCellWidget() can fill them. A smaller count drops
    // the surplus rows, and the table owns the items and labels placed in it, so refilling
    // replaces the old ones.
    m_table->setRowCount(int(m_credentials.size()));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont monoBold = mono;
    monoBold.setBold(true);
    for (int row = 0; row < m_credentials.size(); ++row) {
        const SignInCredential &c = m_credentials.at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(c.name));
        auto *login = new QTableWidgetItem(c.login);
        login->setFont(mono);
        m_table->setItem(row, 1, login);
        // The password is a label so it can be selected and copied on its own.
        auto *password = new QLabel(c.temporaryPassword);
        password->setObjectName(QStringLiteral("credentialsPassword"));
        // Without this, a password that looks like markup would be rendered as rich text and not
        // shown as typed.
        password->setTextFormat(Qt::PlainText);
        password->setFont(monoBold);
        password->setTextInteractionFlags(Qt::TextSelectableByMouse);
        password->setContentsMargins(6, 0, 6, 0);
        m_table->setCellWidget(row, 2, password);
        m_table->setItem(row, 3, new QTableWidgetItem(c.emailSent ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
    // Row heights must be settled before they are added up.
    m_table->resizeRowsToContents();
    // The table grows with its rows and scrolls once it passes the height limit.
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int row = 0; row < m_table->rowCount(); ++row)
        height += m_table->rowHeight(row);
    // With a heading of 30, a frame of 1 and rows of 30, eight rows give 30 + 2 + 240 = 272
    // pixels; a ninth would need 302 and is held at 290.
    m_table->setFixedHeight(qMin(height, kTableMaxHeight));
}

} // namespace korvex
