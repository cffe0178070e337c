/*
 * Builds the dialog's widgets once in the constructor and refills their texts for each student it
 * is given. setStudent stores the record, writes the labels and decides whether the waiting note
 * and the reset button show. The stored record is shared state: the reset signal carries it, and
 * setResetOffered reads it again to work out the button's visibility. Both setters apply the same
 * rule, so they can be called in either order. No password is changed here; a click only emits a
 * request.
 */
#include "StudentProfileDialog.h"

#include "QueuedStudents.h"
#include "kit/QueuedInList.h"
#include "screens/academic-common/StudentFields.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentfields;

namespace {
QString orNA(const QString &text)
{
    // An empty text becomes "N/A" so that its value cell is not left blank; other text passes
    // through unchanged.
    return text.isEmpty() ? u"N/A"_s : text;
}
} // namespace

StudentProfileDialog::StudentProfileDialog(QWidget *owner) : Modal(owner, u"Student Profile"_s)
{
    setObjectName(u"studentProfileDialog"_s);
    setHeaderIcon(u"user"_s);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);

    auto *who = new QHBoxLayout;
    who->setSpacing(14);
    m_initials = new QLabel(body);
    // QLabel detects rich text by default, so a name containing tags would be drawn as markup;
    // plain text shows it literally.
    m_initials->setTextFormat(Qt::PlainText);
    m_initials->setObjectName(u"profileInitials"_s);
    m_initials->setAlignment(Qt::AlignCenter);
    m_initials->setFixedSize(56, 56);
    who->addWidget(m_initials);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = new QLabel(body);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(u"profileName"_s);
    m_name->setWordWrap(true);
    m_registration = new QLabel(body);
    m_registration->setTextFormat(Qt::PlainText);
    m_registration->setObjectName(u"profileRegistration"_s);
    m_registration->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(m_name);
    names->addWidget(m_registration);
    who->addLayout(names, 1);
    m_status = new QLabel(body);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(u"studentStatusBadge"_s);
    who->addWidget(m_status, 0, Qt::AlignTop);
    column->addLayout(who);

    auto *details = new QFrame(body);
    details->setObjectName(u"profileDetails"_s);
    auto *grid = new QGridLayout(details);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // The order here fixes the positions in m_pairs: setStudent writes by index, from 0 for the
    // class arm to 3 for the guardian's phone. Inserting or moving a label needs the same change
    // there.
    const QStringList labels{u"Class Arm:"_s, u"Gender:"_s, u"Guardian Name:"_s, u"Guardian Phone:"_s};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = new QLabel(labels.at(i), details);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(u"profilePairLabel"_s);
        auto *value = new QLabel(details);
        value->setTextFormat(Qt::PlainText);
        value->setObjectName(u"profilePairValue"_s);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, i, 0);
        grid->addWidget(value, i, 1);
        m_pairs.append(qMakePair(label, value));
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(details);
    m_waiting = new QLabel(queuedstudents::kWaitingToBeAdded, body);
    m_waiting->setObjectName(u"profileWaitingNote"_s);
    m_waiting->setTextFormat(Qt::PlainText);
    m_waiting->setWordWrap(true);
    m_waiting->hide();
    column->addWidget(m_waiting);
    setBody(body);

    m_reset = addFooterButton(u"Reset Password"_s);
    // m_student is read at the moment of the click, so this one connection serves whichever
    // student was set last.
    connect(m_reset, &QPushButton::clicked, this, [this] { Q_EMIT resetPasswordRequested(m_student); });
    QPushButton *closeButton = addFooterButton(u"Close"_s, u"primary"_s);
    connect(closeButton, &QPushButton::clicked, this, &Modal::requestClose);
}

void StudentProfileDialog::setStudent(const QJsonObject &student)
{
    m_student = student;
    m_initials->setText(initials(student));
    m_name->setText(listName(student));
    m_registration->setText(text(student, u"registrationNumber"_s));
    const QString status = text(student, u"status"_s);
    m_status->setText(status);
    // Green for an active student, red for any other status.
    m_status->setProperty("studentStatus", status == u"active"_s ? u"active"_s : u"other"_s);
    // Style sheet rules that match a dynamic property are not applied again when the property
    // changes; unpolish and polish make the badge take its new colour.
    m_status->style()->unpolish(m_status);
    m_status->style()->polish(m_status);
    const QJsonObject kin = object(student, u"nextOfKin"_s);
    m_pairs[0].second->setText(profileClassText(student));
    m_pairs[1].second->setText(orNA(capitalised(text(student, u"gender"_s))));
    m_pairs[2].second->setText(orNA(text(kin, u"fullName"_s)));
    m_pairs[3].second->setText(orNA(text(kin, u"phoneNumber"_s)));
    const bool waiting = queuedinlist::isQueuedCreate(student);
    m_waiting->setVisible(waiting);
    // Worked out anew for each student, so the button comes back when a queued student is followed
    // by one who is not, provided the role allows it.
    m_reset->setVisible(m_resetOffered && !waiting);
}

void StudentProfileDialog::setResetOffered(bool offered)
{
    m_resetOffered = offered;
    m_reset->setVisible(offered && !queuedinlist::isQueuedCreate(m_student));
}

QList<QPair<QString, QString>> StudentProfileDialog::pairs() const
{
    // Reads the texts back from the labels, so the values are empty until setStudent has run.
    QList<QPair<QString, QString>> out;
    for (const auto &[label, value] : m_pairs)
        out.append(qMakePair(label->text(), value->text()));
    return out;
}

} // namespace korvex
