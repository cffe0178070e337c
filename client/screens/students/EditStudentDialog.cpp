/*
 * Fills the form from one student record, checks it and sends an update together with the record
 * values it was based on. edit() has to run before submit(), because it stores the id used in the
 * request path and the loaded record that basedOn() works from. form() and setForm() carry the
 * values between the widgets and an EditForm, and sent() passes the outcome on as saved().
 */
#include "EditStudentDialog.h"

#include "data/ReplayCheck.h"

#include "StudentFormKit.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"
#include "screens/academic-common/StudentFields.h"

#include "kit/ErrorBanner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

EditStudentDialog::EditStudentDialog(QWidget *owner, MutationQueue *queue)
    : StudentFormDialog(owner, u"Edit Student Record"_s, queue)
{
    setObjectName(u"editStudentDialog"_s);
    setHeaderIcon(u"pencil"_s);

    QVBoxLayout *column = beginBody();
    QGridLayout *grid = studentdialog::fieldGrid();
    addNameFields(grid, u"Last Name *"_s);
    addField(grid, 2, 0, u"Class & Arm *"_s, m_class, 2);
    column->addLayout(grid);
    addGuardianFields(column, false, {});

    finishBody(u"Save Changes"_s,
               {m_firstName, m_lastName, m_middleName, m_guardianName, m_guardianPhone, m_relationship});
}

// Keeps the whole record besides filling the form, since the form covers only part of it and
// basedOn() needs the values as they were loaded. The error is cleared so that a complaint about
// the previous student does not stay.
void EditStudentDialog::edit(const QJsonObject &student)
{
    m_studentId = studentfields::text(student, u"_id"_s);
    m_student = student;
    setSubtitle(studentfields::text(student, u"registrationNumber"_s));
    setForm(EditForm::fromStudent(student));
    m_error->clear();
}

EditForm EditStudentDialog::form() const
{
    EditForm f;
    f.firstName = m_firstName->text();
    f.lastName = m_lastName->text();
    f.middleName = m_middleName->text();
    f.gender = selectedValue(m_gender);
    f.classId = selectedValue(m_class);
    f.guardianName = m_guardianName->text();
    f.guardianPhone = m_guardianPhone->text();
    f.relationship = m_relationship->text();
    return f;
}

void EditStudentDialog::setForm(const EditForm &f)
{
    m_firstName->setText(f.firstName);
    m_lastName->setText(f.lastName);
    m_middleName->setText(f.middleName);
    selectValue(m_gender, f.gender);
    selectValue(m_class, f.classId);
    m_guardianName->setText(f.guardianName);
    m_guardianPhone->setText(f.guardianPhone);
    m_relationship->setText(f.relationship);
    updateSubmit();
}

void EditStudentDialog::submit()
{
    const EditForm f = form();
    // Without an id no record has been loaded, or it had none, and there is nothing to address the
    // update to.
    if (m_busy || m_studentId.isEmpty())
        return;
    // Text made only of white space counts as missing.
    auto blank = [](const QString &text) { return text.trimmed().isEmpty(); };
    const QString missing = requiredfields::check({{u"First Name"_s, m_firstName, blank(f.firstName)},
                                                   {u"Last Name"_s, m_lastName, blank(f.lastName)},
                                                   {u"Class & Arm"_s, m_class, f.classId.isEmpty()}});
    // Set even when nothing is missing, so that an earlier complaint is replaced by the empty
    // message.
    m_error->setMessage(missing);
    if (!missing.isEmpty() || !studentforms::editSubmittable(f))
        return;
    const QString id = m_studentId;
    const QJsonObject payload = studentforms::editPayload(f, studentdialog::armById(m_arms, f.classId));
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"PUT"_s;
    d.path = u"/student/update/"_s + id;
    d.payload = payload;
    // The outer trim removes the joining space when the payload lacks one of the two names.
    d.displaySnapshot = snapshotSaying(
        u"Edit student · "_s +
        (payload.value(u"firstName"_s).toString() + u' ' + payload.value(u"lastName"_s).toString()).trimmed());
    d.entityId = id;
    d.basedOn = basedOn(id, payload);
    sendForm(d, u"Could not update student record."_s);
}

// An edit is based on the record as the list loaded it: where the fields it sends sit in that record.
BasedOn EditStudentDialog::basedOn(const QString &id, const QJsonObject &payload) const
{
    BasedOn b;
    b.kind = replaycheck::kRecord;
    b.readPath = u"/student/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id));
    b.exists = true;
    b.version = m_student.value(u"updatedAt"_s).toString();
    // The payload names the guardian's fields flat, while the record nests them under nextOfKin.
    // Without these entries the two sides would not line up by name.
    b.fields = QJsonObject{{u"nextOfKinFullname"_s, u"nextOfKin.fullName"_s},
                           {u"nextOfKinPhoneNumber"_s, u"nextOfKin.phoneNumber"_s},
                           {u"nextOfKinRelationship"_s, u"nextOfKin.relationship"_s}};
    // Comes last because theirRows() is given b and needs the field mapping filled in above.
    b.rows = replaycheck::theirRows(b, m_student, payload);
    return b;
}

void EditStudentDialog::sent(const RunOutcome &outcome)
{
    Q_EMIT saved(outcome);
}

} // namespace korvex
