/*
 * Collects the details of a new student, flags malformed e-mail addresses, and on submit checks
 * the form and sends one create request. submit() stores a copy of the form in m_sentForm before
 * sending; sent() works from that copy, not from the widgets, to name the student in enrolled()
 * and to reset the form. The class is held as an arm id and looked up in m_arms when the request
 * is built.
 */
#include "EnrolStudentDialog.h"

#include "StudentFormKit.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"
#include "screens/academic-common/StudentFields.h"

#include "kit/ErrorBanner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

EnrolStudentDialog::EnrolStudentDialog(QWidget *owner, MutationQueue *queue)
    : StudentFormDialog(owner, u"Enroll New Student"_s, queue)
{
    setObjectName(u"enrolStudentDialog"_s);
    setHeaderIcon(u"user-plus"_s);

    QVBoxLayout *column = beginBody();
    QGridLayout *grid = studentdialog::fieldGrid();
    // form() reads all of these inputs and updateSubmit() calls form(), so each input has to be
    // created before updateSubmit() can run on this class.
    m_registration = textInput(u"e.g. KVX/2025/0142"_s);
    m_address = textInput();
    m_city = textInput();
    m_state = textInput();
    addNameFields(grid, u"Last Name / Surname *"_s);
    addField(grid, 2, 0, u"Registration Number *"_s, m_registration);
    addField(grid, 2, 1, u"Class & Arm *"_s, m_class);
    addField(grid, 3, 0, u"Address *"_s, m_address, 2);
    addField(grid, 4, 0, u"City *"_s, m_city);
    addField(grid, 4, 1, u"State *"_s, m_state);
    column->addLayout(grid);

    // The guardian grid is kept because the two e-mail fields are added to it, in row 2.
    QGridLayout *kin = addGuardianFields(column, true, u"e.g. Father, Mother, Guardian"_s);
    m_email = textInput();
    m_email->setObjectName(u"studentEmail"_s);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_guardianEmail = textInput();
    m_guardianEmail->setObjectName(u"guardianEmail"_s);
    m_guardianEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    addField(kin, 2, 0, u"Student Email"_s, m_email);
    addField(kin, 2, 1, u"Guardian Email"_s, m_guardianEmail);
    auto *hint =
        new QLabel(u"Required when the student portal is on. Login details are emailed to the student or guardian."_s);
    hint->setObjectName(u"studentFormHint"_s);
    hint->setWordWrap(true);
    column->addWidget(hint);

    finishBody(u"Enroll Student"_s, {m_firstName, m_lastName, m_middleName, m_registration, m_address, m_city, m_state,
                                     m_guardianName, m_guardianPhone, m_relationship, m_email, m_guardianEmail});
}

// Returns the texts as typed, without trimming; the checks that follow trim for themselves.
EnrolForm EnrolStudentDialog::form() const
{
    EnrolForm f;
    f.firstName = m_firstName->text();
    f.lastName = m_lastName->text();
    f.middleName = m_middleName->text();
    f.gender = selectedValue(m_gender);
    f.registrationNumber = m_registration->text();
    f.classId = selectedValue(m_class);
    f.address = m_address->text();
    f.city = m_city->text();
    f.state = m_state->text();
    f.guardianName = m_guardianName->text();
    f.guardianPhone = m_guardianPhone->text();
    f.relationship = m_relationship->text();
    f.email = m_email->text();
    f.guardianEmail = m_guardianEmail->text();
    return f;
}

// Ends with updateSubmit(), so the e-mail marks match the new texts even when the form is filled
// by code.
void EnrolStudentDialog::setForm(const EnrolForm &f)
{
    m_firstName->setText(f.firstName);
    m_lastName->setText(f.lastName);
    m_middleName->setText(f.middleName);
    selectValue(m_gender, f.gender);
    m_registration->setText(f.registrationNumber);
    selectValue(m_class, f.classId);
    m_address->setText(f.address);
    m_city->setText(f.city);
    m_state->setText(f.state);
    m_guardianName->setText(f.guardianName);
    m_guardianPhone->setText(f.guardianPhone);
    m_relationship->setText(f.relationship);
    m_email->setText(f.email);
    m_guardianEmail->setText(f.guardianEmail);
    updateSubmit();
}

// Only the error is cleared here; the field contents are left alone.
void EnrolStudentDialog::open()
{
    m_error->clear();
    Modal::open();
}

// Both addresses are optional at this point, so a blank one is not marked; only text that
// isEmailAddress() rejects is. The base version is called last because this override adds to its
// work and does not replace it.
void EnrolStudentDialog::updateSubmit()
{
    const EnrolForm f = form();
    setInvalid(m_email, !f.email.trimmed().isEmpty() && !studentforms::isEmailAddress(f.email));
    setInvalid(m_guardianEmail, !f.guardianEmail.trimmed().isEmpty() && !studentforms::isEmailAddress(f.guardianEmail));
    StudentFormDialog::updateSubmit();
}

void EnrolStudentDialog::submit()
{
    if (m_busy)
        return;
    const EnrolForm f = form();
    auto blank = [](const QString &text) { return text.trimmed().isEmpty(); };
    // The result is empty when no listed field is missing. The class is tested by its id, since it
    // is a choice and not typed text.
    QString problem = requiredfields::check({
        {u"First Name"_s, m_firstName, blank(f.firstName)},
        {u"Last Name / Surname"_s, m_lastName, blank(f.lastName)},
        {u"Registration Number"_s, m_registration, blank(f.registrationNumber)},
        {u"Class & Arm"_s, m_class, f.classId.isEmpty()},
        {u"Address"_s, m_address, blank(f.address)},
        {u"City"_s, m_city, blank(f.city)},
        {u"State"_s, m_state, blank(f.state)},
        {u"Guardian Name"_s, m_guardianName, blank(f.guardianName)},
        {u"Relationship"_s, m_relationship, blank(f.relationship)},
    });
    // The addresses are looked at only once the required fields are filled, so the banner names
    // one problem and the focus goes to that field. If both addresses are malformed, the student's
    // is reported first and the guardian's on the next try.
    if (problem.isEmpty() && !blank(f.email) && !studentforms::isEmailAddress(f.email)) {
        problem = u"Student Email is not a valid e-mail address."_s;
        m_email->setFocus();
    } else if (problem.isEmpty() && !blank(f.guardianEmail) && !studentforms::isEmailAddress(f.guardianEmail)) {
        problem = u"Guardian Email is not a valid e-mail address."_s;
        m_guardianEmail->setFocus();
    }
    // Also called with an empty text, which takes away the message of an earlier attempt.
    m_error->setMessage(problem);
    if (!problem.isEmpty() || !studentforms::enrolSubmittable(f))
        return;
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"CREATE"_s;
    d.method = u"POST"_s;
    d.path = u"/student/create"_s;
    d.payload = studentforms::enrolPayload(f, studentdialog::armById(m_arms, f.classId));
    // The two-argument arg() fills both places in one pass, so a "%2" typed in a name is not
    // replaced by the class label.
    d.displaySnapshot = snapshotSaying(
        u"New student · %1 · %2"_s.arg((f.firstName.trimmed() + u' ' + f.lastName.trimmed()).trimmed(),
                                       studentfields::armLabel(studentdialog::armById(m_arms, f.classId))));
    // Must be stored before sendForm(), because sent() reads it when the outcome arrives.
    m_sentForm = f;
    sendForm(d, u"Could not enroll student."_s);
}

// The name and registration number are taken out before clearTexts() runs on the same copy, or
// enrolled() could no longer name the student. The signal goes out last, so its receivers find the
// form already reset. The dialog is not closed here.
void EnrolStudentDialog::sent(const RunOutcome &outcome)
{
    EnrolForm f = m_sentForm;
    const QString fallbackName = f.firstName.trimmed() + u' ' + f.lastName.trimmed();
    const QString registration = f.registrationNumber.trimmed();
    f.clearTexts();
    setForm(f);
    Q_EMIT enrolled(outcome, fallbackName, registration);
}

} // namespace korvex
