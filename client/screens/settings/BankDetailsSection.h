#pragma once

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class AddBankDialog;
class SettingsNotices;

// A settlement account as the service lists it.
struct BankAccount {
    QString id;
    QString bankName;
    QString accountNumber;
    QString accountName;
    bool autoSettlement = false;

    static BankAccount fromJson(const QJsonObject &o);
    // Body `data`: a list, or one record taken as a list of one.
    static QList<BankAccount> listFrom(const QJsonValue &data);
};

// The school's settlement accounts (director only): one card each, and the dialog that adds one.
class BankDetailsSection : public QWidget {
    Q_OBJECT
public:
    BankDetailsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // GET /school-bank-details; a failure leaves the list as it was.
    QCoro::Task<void> load();

    const QList<BankAccount> &accounts() const { return m_accounts; }
    QList<QWidget *> accountCards() const { return m_cards; }
    QLabel *emptyLabel() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }
    AddBankDialog *dialog() const { return m_dialog; }

public Q_SLOTS:
    void openAddDialog();

Q_SIGNALS:
    void accountsLoaded();
    void addFinished();

private:
    void showAccounts();
    QCoro::Task<void> add(QJsonObject body);

    ScreenContext m_context;
    SettingsNotices &m_notices;
    QList<BankAccount> m_accounts;
    LatestRequest m_guard; // a reload after an add wins over an older list still on its way
    QList<QWidget *> m_cards;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_add = nullptr;
    AddBankDialog *m_dialog = nullptr;
};

} // namespace korvex
