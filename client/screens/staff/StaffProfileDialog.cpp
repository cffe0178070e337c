/*
 * Shows one member's details in read-only labels and offers password reset and editing as signals,
 * leaving the work to whoever is connected. The dialog keeps its own copy of the member:
 * showMember replaces it, setStatus changes its status, and both signals send it. The labels are
 * built once and refilled on each showing, and their object names double as the keys by which
 * value() finds them.
 */
#include "StaffProfileDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

using namespace staff;

namespace {
QLabel *plain(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without this QLabel guesses the format, and member data that looks like markup would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}
} // namespace

StaffProfileDialog::StaffProfileDialog(QWidget *owner) : Modal(owner, QStringLiteral("Staff Profile"))
{
    setObjectName(QStringLiteral("staffProfileDialog"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 20);
    layout->setSpacing(14);
    auto *top = new QHBoxLayout;
    m_initials = plain(QStringLiteral("staffInitials"), body);
    m_initials->setFixedSize(44, 44);
    m_initials->setAlignment(Qt::AlignCenter);
    auto *names = new QVBoxLayout;
    m_name = plain(QStringLiteral("profileName"), body);
    m_name->setProperty("cardTitle", true);
    m_role = plain(QStringLiteral("profileRole"), body);
    m_role->setProperty("cardMuted", true);
    names->addWidget(m_name);
    names->addWidget(m_role);
    top->addWidget(m_initials);
    top->addLayout(names, 1);
    layout->addLayout(top);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Takes the label pointer by reference so that it can set the member variable itself. The row
    // counter moves on only after both the caption and the value are placed.
    auto add = [&](const QString &caption, QLabel *&value, const QString &name) {
        auto *c = new QLabel(caption, body);
        c->setProperty("cardCaption", true);
        value = plain(name, body);
        grid->addWidget(c, row, 0, Qt::AlignTop);
        grid->addWidget(value, row++, 1);
    };
    add(QStringLiteral("Staff ID:"), m_staffId, QStringLiteral("profileStaffId"));
    add(QStringLiteral("Email:"), m_email, QStringLiteral("profileEmail"));
    add(QStringLiteral("Phone:"), m_phone, QStringLiteral("profilePhone"));
    add(QStringLiteral("Assigned Subjects:"), m_subjects, QStringLiteral("profileSubjects"));
    add(QStringLiteral("Assigned Classes:"), m_classes, QStringLiteral("profileClasses"));
    add(QStringLiteral("Account Status:"), m_status, QStringLiteral("profileStatus"));
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    setBody(body);

    m_reset = addFooterButton(QStringLiteral("Reset Password"));
    m_edit = addFooterButton(QStringLiteral("Edit Member"));
    m_close = addFooterButton(QStringLiteral("Close"), QStringLiteral("primary"));
    connect(m_close, &QPushButton::clicked, this, &Modal::requestClose);
    connect(m_reset, &QPushButton::clicked, this, [this] { Q_EMIT resetRequested(m_member); });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        // The signal passes a reference, so a local copy keeps the member steady even if closing
        // or a connected slot changes m_member. The profile closes before the edit is requested,
        // whereas a reset request leaves it open.
        const StaffMember m = m_member;
        close();
        Q_EMIT editRequested(m);
    });
}

// Stores the member before anything else, because the buttons and setStatus work on that copy.
// mayAct only decides whether reset and edit are visible.
void StaffProfileDialog::showMember(const StaffMember &member, bool mayAct)
{
    m_member = member;
    m_initials->setText(member.initials());
    m_name->setText(member.fullName());
    m_role->setText(roleLabel(member.staffType));
    m_staffId->setText(member.staffId);
    m_email->setText(member.email.isEmpty() ? QStringLiteral("—") : member.email);
    m_phone->setText(member.phoneNumber);
    // fromJson adds to subjects and teaching together, so an empty subjects list means
    // subjectsText() would be empty too.
    m_subjects->setText(member.subjects.isEmpty() ? QStringLiteral("N/A") : member.subjectsText());
    m_classes->setText(member.classes.isEmpty() ? QStringLiteral("N/A") : member.classes.join(QStringLiteral(", ")));
    setStatus(member.status);
    m_reset->setVisible(mayAct);
    m_edit->setVisible(mayAct);
    open();
    m_close->setFocus();
}

// Updates the stored copy as well as the label, so a later edit or reset request carries the new
// status. Only the exact text "active" gets the good badge.
void StaffProfileDialog::setStatus(const QString &status)
{
    m_member.status = status;
    m_status->setText(status);
    m_status->setProperty("badge", status == QLatin1String("active") ? QStringLiteral("good") : QStringLiteral("bad"));
    // Style sheet rules that select on a property are not applied again when the property changes;
    // unpolishing and polishing makes the new badge colour show.
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
}

// Searches all descendants for a label with this name, such as "profileEmail", and returns an
// empty string when there is none.
QString StaffProfileDialog::value(const QString &objectName) const
{
    const auto *label = findChild<QLabel *>(objectName);
    return label ? label->text() : QString();
}

} // namespace korvex
