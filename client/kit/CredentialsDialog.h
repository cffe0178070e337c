#pragma once

#include "Modal.h"
#include "SignInCredential.h"

class QPushButton;
class QTableWidget;
class QTimer;

namespace korvex {

class ErrorBanner;

// Hands out temporary sign-in details once: a notice, a table of the credentials, and Copy,
// Download CSV and Done. It opens only while it has credentials.
class CredentialsDialog : public Modal {
    Q_OBJECT
public:
    static constexpr int kCopiedMs = 1500;
    static constexpr const char *kFileName = "korvex-sign-in-details.csv";

    explicit CredentialsDialog(QWidget *owner, int copiedMs = kCopiedMs);

    void setCredentials(const QList<SignInCredential> &credentials);
    QList<SignInCredential> credentials() const { return m_credentials; }
    void setLoginLabel(const QString &label); // default "Sign in with"
    QString loginLabel() const { return m_loginLabel; }

    void open() override; // does nothing while the list is empty

    // One line per credential: name, login and temporary password separated by tabs.
    static QString clipboardText(const QList<SignInCredential> &credentials);
    // Heading line and one line per credential, every field quoted with quotes doubled.
    static QString csvText(const QList<SignInCredential> &credentials, const QString &loginLabel);

    QPushButton *copyButton() const { return m_copy; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *doneButton() const { return m_done; }
    QTableWidget *table() const { return m_table; }

public Q_SLOTS:
    void copy();
    void downloadCsv();

private:
    void fillTable();

    QList<SignInCredential> m_credentials;
    QString m_loginLabel = QStringLiteral("Sign in with");
    QTableWidget *m_table;
    ErrorBanner *m_saveError;
    QPushButton *m_copy;
    QPushButton *m_download;
    QPushButton *m_done;
    QTimer *m_copiedTimer;
};

} // namespace korvex
