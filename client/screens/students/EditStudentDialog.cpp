#include "EditStudentDialog.h"

#include "data/ReplayCheck.h"

#include "StudentFormKit.h"
#include "StudentMessages.h"
#include "kit/RequiredFields.h"
#include "screens/academic-common/StudentDialogLayout.h"
#include "screens/academic-common/StudentFields.h"

#include "kit/ErrorBanner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

EditStudentDialog::EditStudentDialog(QWidget *owner, MutationQueue *queue)
    : Modal(owner, u"Edit Student Record"_s), m_queue(queue)
{
    setObjectName(u"editStudentDialog"_s);
    setHeaderIcon(u"pencil"_s);
    setWide(true);

    auto *body = new QWidget;
    QVBoxLayout *column = studentdialog::bodyColumn(body, 14);
    m_error = new ErrorBanner(body);
    column->addWidget(m_error);

    QGridLayout *grid = studentdialog::fieldGrid();
    m_firstName = textInput();
    m_lastName = textInput();
    m_middleName = textInput();
    m_gender = genderChoice();
    m_class = new QComboBox;
    fillArmChoice(m_class, u"Select class arm"_s, {});
    addField(grid, 0, 0, u"First Name *"_s, m_firstName);
    addField(grid, 0, 1, u"Last Name *"_s, m_lastName);
    addField(grid, 1, 0, u"Middle Name"_s, m_middleName);
    addField(grid, 1, 1, u"Gender *"_s, m_gender);
    addField(grid, 2, 0, u"Class & Arm *"_s, m_class, 2);
    column->addLayout(grid);

    column->addWidget(sectionHeading(u"Guardian / Next of Kin"_s));
    QGridLayout *kin = studentdialog::fieldGrid();
    m_guardianName = textInput();
    m_guardianPhone = textInput();
    m_guardianPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_relationship = textInput();
    addField(kin, 0, 0, u"Guardian Name"_s, m_guardianName);
    addField(kin, 0, 1, u"Guardian Phone"_s, m_guardianPhone);
    addField(kin, 1, 0, u"Relationship"_s, m_relationship, 2);
    column->addLayout(kin);
    setBody(body);

    QPushButton *cancel = addFooterButton(u"Cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    m_submit = addFooterButton(u"Save Changes"_s, u"primary"_s);
    connect(m_submit, &QPushButton::clicked, this, &EditStudentDialog::submit);
    for (QLineEdit *edit : {m_firstName, m_lastName, m_middleName, m_guardianName, m_guardianPhone, m_relationship}) {
        connect(edit, &QLineEdit::textChanged, this, &EditStudentDialog::updateSubmit);
        connect(edit, &QLineEdit::returnPressed, this, &EditStudentDialog::submit);
    }
    connect(m_class, &QComboBox::currentIndexChanged, this, &EditStudentDialog::updateSubmit);
    updateSubmit();
}

void EditStudentDialog::setArms(const QJsonArray &arms)
{
    m_arms = arms;
    fillArmChoice(m_class, u"Select class arm"_s, arms);
    updateSubmit();
}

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

QString EditStudentDialog::errorMessage() const
{
    return m_error->message();
}

void EditStudentDialog::updateSubmit()
{
    // The button stays pressable: a press on an incomplete form says what is missing.
    m_submit->setEnabled(!m_busy);
}

void EditStudentDialog::submit()
{
    const EditForm f = form();
    if (m_busy || m_studentId.isEmpty())
        return;
    auto blank = [](const QString &text) { return text.trimmed().isEmpty(); };
    const QString missing = requiredfields::check({{u"First Name"_s, m_firstName, blank(f.firstName)},
                                                   {u"Last Name"_s, m_lastName, blank(f.lastName)},
                                                   {u"Class & Arm"_s, m_class, f.classId.isEmpty()}});
    m_error->setMessage(missing);
    if (!missing.isEmpty() || !studentforms::editSubmittable(f))
        return;
    send(m_studentId, studentforms::editPayload(f, studentdialog::armById(m_arms, f.classId)));
}

// An edit is based on the record as the list loaded it: where the fields it sends sit in that record.
BasedOn EditStudentDialog::basedOn(const QString &id, const QJsonObject &payload) const
{
    BasedOn b;
    b.kind = replaycheck::kRecord;
    b.readPath = u"/student/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id));
    b.exists = true;
    b.version = m_student.value(u"updatedAt"_s).toString();
    b.fields = QJsonObject{{u"nextOfKinFullname"_s, u"nextOfKin.fullName"_s},
                           {u"nextOfKinPhoneNumber"_s, u"nextOfKin.phoneNumber"_s},
                           {u"nextOfKinRelationship"_s, u"nextOfKin.relationship"_s}};
    b.rows = replaycheck::theirRows(b, m_student, payload);
    return b;
}

QCoro::Task<void> EditStudentDialog::send(QString id, QJsonObject payload)
{
    if (!m_queue)
        co_return;
    QPointer<EditStudentDialog> self(this);
    m_busy = true;
    updateSubmit();
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"PUT"_s;
    d.path = u"/student/update/"_s + id;
    d.payload = payload;
    d.displaySnapshot = snapshotSaying(
        u"Edit student · "_s +
        (payload.value(u"firstName"_s).toString() + u' ' + payload.value(u"lastName"_s).toString()).trimmed());
    d.entityId = id;
    d.basedOn = basedOn(id, payload);
    const RunResult result = co_await m_queue->run(d);
    if (!self)
        co_return;
    m_busy = false;
    updateSubmit();
    if (!result.ok()) {
        m_error->setMessage(studentmessages::serviceOr(result.error(), u"Could not update student record."_s));
        co_return;
    }
    close();
    Q_EMIT saved(result.outcome());
}

} // namespace korvex
