/*
 * Builds the common part of the student dialogs and carries a submission through the mutation
 * queue. A subclass calls beginBody first, since it makes the inputs that addNameFields, setArms
 * and errorMessage use, then places its fields and ends with finishBody, which makes the footer
 * and connects the signals. The button and Enter both lead to the subclass's submit, while
 * sendForm awaits the answer and either shows the error or closes and calls sent. In between,
 * m_busy keeps the button disabled through updateSubmit.
 */
#include "StudentFormDialog.h"

#include "StudentFormKit.h"
#include "StudentMessages.h"
#include "kit/ErrorBanner.h"
#include "screens/academic-common/StudentDialogLayout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;
using namespace studentformkit;

namespace {
const QString kArmPlaceholder = u"Select class arm"_s;
}

StudentFormDialog::StudentFormDialog(QWidget *owner, const QString &title, MutationQueue *queue)
    : Modal(owner, title), m_queue(queue)
{
}

QVBoxLayout *StudentFormDialog::beginBody()
{
    setWide(true);
    m_content = new QWidget;
    QVBoxLayout *column = studentdialog::bodyColumn(m_content, 14);
    m_error = new ErrorBanner(m_content);
    column->addWidget(m_error);
    m_firstName = textInput();
    m_lastName = textInput();
    m_middleName = textInput();
    m_gender = genderChoice();
    m_class = new QComboBox;
    // With no arms given the choice holds just the placeholder, whose value is empty, so the form
    // reads as having no class until setArms runs.
    fillArmChoice(m_class, kArmPlaceholder, {});
    return column;
}

void StudentFormDialog::addNameFields(QGridLayout *grid, const QString &lastNameLabel)
{
    addField(grid, 0, 0, u"First Name *"_s, m_firstName);
    addField(grid, 0, 1, lastNameLabel, m_lastName);
    addField(grid, 1, 0, u"Middle Name"_s, m_middleName);
    addField(grid, 1, 1, u"Gender *"_s, m_gender);
}

QGridLayout *StudentFormDialog::addGuardianFields(QVBoxLayout *column, bool required,
                                                  const QString &relationshipPlaceholder)
{
    column->addWidget(sectionHeading(u"Guardian / Next of Kin"_s));
    QGridLayout *kin = studentdialog::fieldGrid();
    m_guardianName = textInput();
    m_guardianPhone = textInput();
    m_guardianPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_relationship = textInput(relationshipPlaceholder);
    // The mark changes the labels only; whether a guardian is really demanded is up to the
    // subclass's submit.
    const QString mark = required ? u" *"_s : QString();
    addField(kin, 0, 0, u"Guardian Name"_s + mark, m_guardianName);
    addField(kin, 0, 1, u"Guardian Phone"_s, m_guardianPhone);
    // Relationship spans both columns of row 1, so a caller adding fields to the returned grid
    // starts at row 2.
    addField(kin, 1, 0, u"Relationship"_s + mark, m_relationship, 2);
    column->addLayout(kin);
    return kin;
}

void StudentFormDialog::finishBody(const QString &submitText, std::initializer_list<QLineEdit *> inputs)
{
    setBody(m_content);

    QPushButton *cancel = addFooterButton(u"Cancel"_s);
    connect(cancel, &QPushButton::clicked, this, &Modal::requestClose);
    m_submit = addFooterButton(submitText, u"primary"_s);
    connect(m_submit, &QPushButton::clicked, this, &StudentFormDialog::submit);

    for (QLineEdit *edit : inputs) {
        connect(edit, &QLineEdit::textChanged, this, &StudentFormDialog::updateSubmit);
        connect(edit, &QLineEdit::returnPressed, this, &StudentFormDialog::submit);
    }
    // Connected once m_submit exists, because updateSubmit dereferences it. Refilling the arms in
    // setArms also fires this signal.
    connect(m_class, &QComboBox::currentIndexChanged, this, &StudentFormDialog::updateSubmit);
    updateSubmit();
}

void StudentFormDialog::setArms(const QJsonArray &arms)
{
    m_arms = arms;
    fillArmChoice(m_class, kArmPlaceholder, arms);
    updateSubmit();
}

QString StudentFormDialog::errorMessage() const
{
    return m_error->message();
}

void StudentFormDialog::updateSubmit()
{
    m_submit->setEnabled(!m_busy);
}

QCoro::Task<void> StudentFormDialog::sendForm(MutationDescriptor descriptor, QString failure)
{
    if (!m_queue)
        co_return;
    // The dialog may be destroyed while the queue works. The coroutine resumes regardless, so no
    // member may be touched after the await until this pointer has been checked.
    QPointer<StudentFormDialog> self(this);
    m_busy = true;
    updateSubmit();
    const RunResult result = co_await m_queue->run(descriptor);
    if (!self)
        co_return;
    // Cleared for success and failure alike, so that a refused form can be corrected and sent
    // again.
    m_busy = false;
    updateSubmit();
    if (!result.ok()) {
        m_error->setMessage(studentmessages::serviceOr(result.error(), failure));
        co_return;
    }
    close();
    sent(result.outcome());
}

} // namespace korvex
