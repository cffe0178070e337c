/*
 * Builds the card of one campus from a Branch record: badges, name, waiting mark, address,
 * contacts, two counts and action buttons. The constructor lays everything out once and nothing
 * refreshes it later, so a changed branch needs a new card. The main campus gets badges where
 * other campuses get buttons, and a campus still queued for creation has its buttons hidden. The
 * card performs no write; a click goes out as a signal carrying the card's own copy of the record.
 */
#include "BranchCard.h"

#include "kit/Icons.h"
#include "kit/SmallBlocks.h"
#include "kit/WaitingMark.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace korvex {

using namespace branches;

namespace {
// The tip doubles as the accessible name, because a button with only an icon has no text for a
// screen reader to speak.
QPushButton *iconButton(const QString &iconName, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(icon(iconName));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setProperty("cardAction", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The format is set before the text: a QLabel otherwise guesses, and a branch name holding
// something like "<b>" would be rendered as markup. The object name is the key that text()
// searches by.
QLabel *plain(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("cardCaption", true);
    return label;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}
} // namespace

BranchCard::BranchCard(const Branch &branch, QWidget *parent) : Card(parent), m_branch(branch)
{
    setObjectName(QStringLiteral("branchCard"));
    if (branch.isMainBranch)
        setVariant(QStringLiteral("highlight"));

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *code = plain(branch.branchCode, QStringLiteral("branchCode"), this);
    code->setProperty("badge", QStringLiteral("neutral"));
    auto *status = plain(statusLabel(branch.status), QStringLiteral("branchStatus"), this);
    status->setProperty("badge", statusTone(branch.status));
    // A campus still to be added has neither its code (the service makes one) nor a status yet.
    code->setVisible(!branch.branchCode.isEmpty());
    status->setVisible(!branch.queuedCreate);
    top->addWidget(code);
    top->addWidget(status);
    top->addStretch();
    auto *actions = new QHBoxLayout;
    actions->setSpacing(6);
    // On the main campus m_makeMain, m_delete and m_context all stay null, so code using them must
    // check first. m_edit is made on every card.
    if (branch.isMainBranch) {
        auto *hq = plain(QStringLiteral("Headquarters"), QStringLiteral("branchHeadquarters"), this);
        hq->setProperty("badge", QStringLiteral("good"));
        top->addWidget(hq);
    } else {
        m_makeMain = new QPushButton(QStringLiteral("Make Main"), this);
        m_makeMain->setObjectName(QStringLiteral("makeMain"));
        m_makeMain->setToolTip(QStringLiteral("Set as Main Campus"));
        m_makeMain->setProperty("cardAction", true);
        actions->addWidget(m_makeMain);
    }
    // The stretch keeps Make Main at the left edge and pushes the edit and delete icons to the
    // right.
    actions->addStretch();
    m_edit = iconButton(QStringLiteral("pencil"), QStringLiteral("Edit Branch"), this);
    actions->addWidget(m_edit);
    if (!branch.isMainBranch) {
        m_delete = iconButton(QStringLiteral("trash-2"), QStringLiteral("Delete Branch"), this);
        actions->addWidget(m_delete);
    }

    auto *name = plain(branch.branchName, QStringLiteral("branchName"), this);
    name->setProperty("cardTitle", true);
    adminui::shrinkable(name);
    auto *address = plain(branch.addressLine(), QStringLiteral("branchAddress"), this);
    adminui::shrinkable(address);
    address->setProperty("cardMuted", true);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(4);
    facts->addWidget(caption(QStringLiteral("Head of School:"), this), 0, 0);
    // No orDash here, unlike phone and email: Branch::fromJson has already put "Unassigned" in
    // place of a missing name.
    auto *head = plain(branch.headName, QStringLiteral("branchHead"), this);
    adminui::shrinkable(head);
    facts->addWidget(head, 0, 1);
    facts->addWidget(caption(QStringLiteral("Telephone:"), this), 1, 0);
    facts->addWidget(plain(orDash(branch.phoneNumber), QStringLiteral("branchPhone"), this), 1, 1);
    facts->addWidget(caption(QStringLiteral("Official Email:"), this), 2, 0);
    auto *email = new adminui::ElidedLabel(orDash(branch.email), this);
    email->setObjectName(QStringLiteral("branchEmail"));
    facts->addWidget(email, 2, 1);
    // The value column takes the spare width, so the captions keep their natural size.
    facts->setColumnStretch(1, 1);

    auto *counts = new QHBoxLayout;
    // Each turn stacks a caption over its figure and puts the pair beside the previous one.
    // countText has already turned a count that is not a number into a dash.
    for (const auto &[title, value, objectName] :
         {std::tuple{QStringLiteral("Enrolled Students"), countText(branch.studentCount),
                     QStringLiteral("branchStudents")},
          std::tuple{QStringLiteral("Staff Count"), countText(branch.staffCount), QStringLiteral("branchStaff")}}) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(caption(title, this));
        auto *v = plain(value, objectName, this);
        v->setProperty("cardFigure", true);
        box->addWidget(v);
        counts->addLayout(box);
    }

    contentLayout()->setSpacing(10);
    // The order of these calls is the order on screen, whatever order the widgets were created in.
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(name);
    // A write of this computer waiting for the branch says so on its card.
    auto *mark = new WaitingMark(this);
    mark->setMark(branch.waitingMark);
    contentLayout()->addWidget(mark, 0, Qt::AlignLeft);
    contentLayout()->addWidget(address);
    contentLayout()->addLayout(facts);
    contentLayout()->addLayout(counts);
    contentLayout()->addLayout(actions);
    if (branch.isMainBranch) {
        auto *context = plain(QStringLiteral("Main Campus Context"), QStringLiteral("mainContext"), this);
        context->setAlignment(Qt::AlignCenter);
        context->setProperty("badge", QStringLiteral("good"));
        contentLayout()->addWidget(context);
    } else {
        m_context = new QPushButton(QStringLiteral("Set as Dashboard Context"), this);
        m_context->setObjectName(QStringLiteral("setContext"));
        m_context->setProperty("secondary", true);
        contentLayout()->addWidget(m_context);
    }
    // Takes the spare height, so the contents stay at the top when the card is made taller than it
    // needs.
    contentLayout()->addStretch();

    // A campus that exists only on this computer has no id at the service to write to yet.
    if (branch.queuedCreate)
        for (QPushButton *b : {m_makeMain, m_edit, m_delete, m_context})
            if (b)
                b->hide();
    // The signals pass m_branch and not the constructor's argument, a reference that may be gone
    // by the time of a click.
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_branch); });
    if (m_delete)
        connect(m_delete, &QPushButton::clicked, this, [this] { Q_EMIT deleteRequested(m_branch); });
    // Make Main and Set as Dashboard Context raise the same signal, so a receiver cannot tell
    // which one was pressed. Both are null on the main campus, hence the check.
    for (QPushButton *b : {m_makeMain, m_context})
        if (b)
            connect(b, &QPushButton::clicked, this, [this] { Q_EMIT makeMainRequested(m_branch); });
}

// Looks for a QLabel of that name first, then for an ElidedLabel, the type that holds the email.
// An unknown name gives an empty string, the same as a label with no text.
QString BranchCard::text(const QString &objectName) const
{
    if (const auto *label = findChild<QLabel *>(objectName))
        return label->text();
    const auto *elided = findChild<adminui::ElidedLabel *>(objectName);
    return elided ? elided->text() : QString();
}

} // namespace korvex
