/*
 * Fetches the school's settlement accounts, turns the answer into records and draws one card for
 * each, or a hint when there are none. load() replaces m_accounts and showAccounts() rebuilds the
 * cards from it, so the screen follows the last usable answer. A body submitted by the dialog goes
 * to add(), which posts it and then runs load() again instead of inserting a card itself. Both
 * requests are coroutines, and each checks after a wait that the widget still exists before
 * touching it.
 */
#include "BankDetailsSection.h"

#include "AddBankDialog.h"
#include "SettingsNotices.h"
#include "SettingsSupport.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/Card.h"
#include "kit/ErrorText.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

using settings::styled;
using settings::textOf;

namespace {

// The object names repeat on every card, so look them up within one card, not across the section.
QWidget *accountCard(const BankAccount &account, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(u"bankAccountCard"_s);
    auto *top = new QHBoxLayout;
    auto *bank = styled(plainLabel(account.bankName, card), "cardTitle");
    bank->setObjectName(u"bankAccountBank"_s);
    auto *badge = new QLabel(account.autoSettlement ? u"Auto Settlement"_s : u"Manual Settlement"_s, card);
    badge->setObjectName(u"bankAccountBadge"_s);
    badge->setProperty("badge", account.autoSettlement ? u"good"_s : u"neutral"_s);
    top->addWidget(bank, 1);
    top->addWidget(badge, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(top);
    card->addWidget(styled(new QLabel(u"Account Number"_s, card), "cardMuted"));
    auto *number = plainLabel(account.accountNumber, card);
    number->setObjectName(u"bankAccountNumber"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Scales whatever size the system's fixed font has: 10 pt becomes 15 pt.
    mono.setPointSizeF(mono.pointSizeF() * 1.5);
    mono.setBold(true);
    number->setFont(mono);
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(number);
    card->addWidget(styled(new QLabel(u"Account Name"_s, card), "cardMuted"));
    auto *name = plainLabel(account.accountName, card);
    name->setObjectName(u"bankAccountName"_s);
    card->addWidget(name);
    return card;
}

} // namespace

BankAccount BankAccount::fromJson(const QJsonObject &o)
{
    BankAccount a;
    a.id = textOf(o, u"_id"_s);
    a.bankName = textOf(o, u"bankName"_s);
    a.accountNumber = textOf(o, u"accountNumber"_s);
    a.accountName = textOf(o, u"accountName"_s);
    // Only a JSON true counts: a missing key, the string "true" or the number 1 gives false, and
    // so the Manual Settlement badge.
    a.autoSettlement = o.value(u"autoSettlement"_s).toBool();
    return a;
}

// Array entries that are not objects are skipped, and data that is neither an array nor an object
// gives an empty list.
QList<BankAccount> BankAccount::listFrom(const QJsonValue &data)
{
    QList<BankAccount> list;
    if (data.isArray()) {
        for (const QJsonValue &v : data.toArray())
            if (v.isObject())
                list.append(fromJson(v.toObject()));
    } else if (data.isObject()) {
        list.append(fromJson(data.toObject()));
    }
    return list;
}

BankDetailsSection::BankDetailsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent)
    : QWidget(parent), m_context(context), m_notices(notices)
{
    setObjectName(u"bankDetailsSection"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *head = new Card(this);
    auto *headRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(styled(new QLabel(u"Bank Details"_s, head), "cardTitle"));
    auto *line = styled(
        new QLabel(u"Manage your bank account information for payment settlements and automatic fund transfers."_s,
                   head),
        "cardMuted");
    line->setWordWrap(true);
    titles->addWidget(line);
    headRow->addLayout(titles, 1);
    m_add = new QPushButton(icon(u"plus"_s, Qt::white), u"Add Bank Details"_s, head);
    m_add->setObjectName(u"addBankDetails"_s);
    m_add->setProperty("primary", true);
    headRow->addWidget(m_add, 0, Qt::AlignVCenter);
    head->contentLayout()->addLayout(headRow);
    layout->addWidget(head);
    m_empty = styled(
        new QLabel(u"No bank accounts registered. Click \"+ Add Bank Details\" to configure settlement accounts."_s,
                   this),
        "cardMuted");
    m_empty->setObjectName(u"bankDetailsEmpty"_s);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(12);
    layout->addLayout(m_list);
    layout->addStretch();
    m_dialog = new AddBankDialog(this);
    connect(m_add, &QPushButton::clicked, this, &BankDetailsSection::openAddDialog);
    connect(m_dialog, &AddBankDialog::submitted, this,
            [this](const QJsonObject &body) { QCoro::connect(add(body), this, [] {}); });
    // Needs m_list and m_empty to exist; with no accounts yet, it shows the hint until a load
    // brings some.
    showAccounts();
}

void BankDetailsSection::openAddDialog()
{
    m_dialog->open();
}

QCoro::Task<void> BankDetailsSection::load()
{
    QPointer<BankDetailsSection> self(this);
    const QString path = u"/school-bank-details"_s;
    // Taken before the wait, so an answer that arrives after a newer load() has begun is dropped,
    // in whatever order the two come back.
    const quint64 ticket = m_guard.next();
    const ApiResult result = co_await m_context.api->get(path);
    if (!self || !m_guard.isLatest(ticket))
        co_return;
    const std::optional<QJsonValue> body = settings::usableAnswer(path, result);
    // Ends with the old cards in place and without accountsLoaded.
    if (!body)
        co_return;
    m_accounts = BankAccount::listFrom(json::member(*body, u"data"_s));
    showAccounts();
    Q_EMIT accountsLoaded();
}

void BankDetailsSection::showAccounts()
{
    // Deleting a card also takes it out of m_list; clearing m_cards then drops the dangling
    // pointers.
    qDeleteAll(m_cards);
    m_cards.clear();
    for (const BankAccount &account : m_accounts) {
        QWidget *card = accountCard(account, this);
        m_list->addWidget(card);
        m_cards.append(card);
    }
    m_empty->setVisible(m_accounts.isEmpty());
}

// The dialog stays open until the post succeeds, so a refused account can be corrected and sent
// again. The body is taken by value because the coroutine can outlive the signal's argument.
QCoro::Task<void> BankDetailsSection::add(QJsonObject body)
{
    QPointer<BankDetailsSection> self(this);
    m_dialog->setSaving(true);
    const ApiResult result = co_await m_context.api->post(u"/school-bank-details"_s, QJsonValue(body));
    if (!self)
        co_return;
    m_dialog->setSaving(false);
    if (!result) {
        const QString failure = saveFailureText(result.error(), u"Failed to save bank details"_s);
        m_dialog->setError(failure);
        m_notices.showError(failure);
        Q_EMIT addFinished();
        co_return;
    }
    m_notices.showSuccess(u"Bank details saved successfully"_s);
    m_dialog->close();
    // Waiting here puts addFinished after the new cards when the reload succeeds; if it fails or
    // is overtaken, addFinished is still sent.
    co_await load();
    if (!self)
        co_return;
    Q_EMIT addFinished();
}

} // namespace korvex
