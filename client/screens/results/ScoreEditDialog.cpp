/*
 * Edits one student's marks in a modal form, with a total and a grade that follow the typing. The
 * constructor builds a box for each mark, edit fills the boxes from a row and opens the dialog,
 * and typedRow turns the texts back into a row. refreshProjection feeds that row to the live
 * figures whatever its state, while submit checks the fields first and emits the row only when
 * they pass. The CA count given to edit decides which fields are read and checked.
 */
#include "ScoreEditDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

namespace {
QString caption(ScoreField f)
{
    switch (f) {
    case ScoreField::Ca1:
        return QStringLiteral("CA 1 (20)");
    case ScoreField::Ca2:
        return QStringLiteral("CA 2 (20)");
    case ScoreField::Ca3:
        return QStringLiteral("CA 3 (20)");
    case ScoreField::Exam:
        break;
    }
    return QStringLiteral("Exam (60)");
}

QString shortName(ScoreField f)
{
    // Cuts the limit off the caption for use in messages: "CA 1 (20)" keeps its first two words,
    // "CA 1", and "Exam (60)" keeps one, "Exam".
    return caption(f).section(QLatin1Char(' '), 0, f == ScoreField::Exam ? 0 : 1);
}
} // namespace

ScoreEditDialog::ScoreEditDialog(QWidget *owner) : FormModal(owner, QString(), QStringLiteral("Update Score"))
{
    setObjectName(QStringLiteral("scoreEditDialog"));
    // The form's fields line up with the title and the buttons.
    if (body() && body()->layout())
        body()->layout()->setContentsMargins(24, 8, 24, 12);
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(10);
    int i = 0;
    for (ScoreField f : {ScoreField::Ca1, ScoreField::Ca2, ScoreField::Ca3, ScoreField::Exam}) {
        auto *box = new QWidget(grid);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto *label = new QLabel(caption(f), box);
        label->setProperty("fieldLabel", true);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("scoreField") + QString::number(int(f)));
        edit->setAccessibleName(caption(f));
        edit->setPlaceholderText(QStringLiteral("0 – %1").arg(scoresheet::maxOf(f)));
        label->setBuddy(edit);
        v->addWidget(label);
        v->addWidget(edit);
        layout->addWidget(box, i / 2, i % 2);
        m_fields.insert(f, edit);
        m_boxes.insert(f, box);
        // m_total and m_grade are still null at this point. Text must not be set on a field before
        // they are created below, as refreshProjection uses both.
        connect(edit, &QLineEdit::textChanged, this, &ScoreEditDialog::refreshProjection);
        ++i;
    }
    addWidget(grid);

    auto *summary = new QFrame;
    summary->setObjectName(QStringLiteral("scoreProjection"));
    summary->setProperty("card", true);
    auto *s = new QGridLayout(summary);
    s->setContentsMargins(14, 10, 14, 10);
    auto *totalCaption = new QLabel(QStringLiteral("Calculated Total"), summary);
    totalCaption->setProperty("fieldLabel", true);
    auto *gradeCaption = new QLabel(QStringLiteral("Projected Grade"), summary);
    gradeCaption->setProperty("fieldLabel", true);
    m_total = new QLabel(summary);
    m_total->setObjectName(QStringLiteral("calculatedTotal"));
    m_grade = new QLabel(summary);
    m_grade->setObjectName(QStringLiteral("projectedGrade"));
    s->addWidget(totalCaption, 0, 0);
    s->addWidget(gradeCaption, 0, 1);
    s->addWidget(m_total, 1, 0);
    s->addWidget(m_grade, 1, 1);
    // Names and messages from the service are shown as they are written, never as markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    addWidget(summary);
}

void ScoreEditDialog::edit(const ScoreSheetRow &row, int noOfCa, const GradingScale &scale)
{
    m_row = row;
    // A count other than 3 is treated as 2, so 0 or 4 also gives the two-CA form.
    m_noOfCa = noOfCa == 3 ? 3 : 2;
    m_scale = scale;
    setTitle(row.name);
    setSubtitle(QStringLiteral("Reg No: ") + row.regNumber);
    m_boxes.value(ScoreField::Ca3)->setVisible(m_noOfCa == 3);
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        // A blank mark is an empty field, not a 0 nobody typed.
        const std::optional<double> v = scoresheet::valueOf(row, it.key());
        // Up to ten significant digits without trailing zeros: 15.0 is shown as "15" and 12.5 as
        // "12.5".
        it.value()->setText(v ? QString::number(*v, 'g', 10) : QString());
    }
    // setText signals only a changed text, so a row with the same marks as the last one would
    // otherwise keep figures from the old grading scale.
    refreshProjection();
    open();
    m_fields.value(ScoreField::Ca1)->setFocus();
    m_fields.value(ScoreField::Ca1)->selectAll();
}

ScoreSheetRow ScoreEditDialog::typedRow() const
{
    // Starting from the row given to edit carries over the student's identity, and the stored
    // third CA when the school uses two. Text that is not a number becomes a blank mark.
    ScoreSheetRow row = m_row;
    for (ScoreField f : scoresheet::fields(m_noOfCa))
        scoresheet::setValue(row, f, scoresheet::parseTyped(m_fields.value(f)->text()));
    return row;
}

void ScoreEditDialog::refreshProjection()
{
    // Marks that break their limits count as 0 here, so the figures stay usable during typing.
    // With two CAs, 15, 12.5 and 40 give "67.5 / 100".
    const double total = scoresheet::roundedToOneDecimal(scoresheet::total(typedRow(), m_noOfCa));
    const GradeResult g = m_scale.gradeFor(total);
    m_total->setText(scoresheet::oneDecimal(total) + QStringLiteral(" / 100"));
    m_grade->setText(QStringLiteral("%1 (%2)").arg(g.displayGrade, g.waec));
    m_grade->setProperty("gradeTone", toneName(g.tone));
    // A style sheet rule on a dynamic property is not applied again by itself; unpolish and polish
    // make the new tone visible.
    m_grade->style()->unpolish(m_grade);
    m_grade->style()->polish(m_grade);
}

QString ScoreEditDialog::calculatedTotal() const
{
    return m_total->text();
}

QString ScoreEditDialog::projectedGrade() const
{
    return m_grade->text();
}

void ScoreEditDialog::submit()
{
    // Stops at the first field with a problem, in form order, and selects its text so that typing
    // replaces it. An empty field is refused here although typedRow would accept it as blank. 12.3
    // is refused because it is not a multiple of 0.5.
    for (ScoreField f : scoresheet::fields(m_noOfCa)) {
        QLineEdit *edit = m_fields.value(f);
        const QString text = edit->text().trimmed();
        bool ok = false;
        const double value = text.toDouble(&ok);
        QString problem;
        if (text.isEmpty())
            problem = QStringLiteral("%1 is required.").arg(shortName(f));
        else if (!ok || !scoresheet::acceptable(value, f))
            problem = QStringLiteral("%1 must be a number from 0 to %2 in steps of 0.5.")
                          .arg(shortName(f))
                          .arg(scoresheet::maxOf(f));
        if (!problem.isEmpty()) {
            setError(problem);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    setError({});
    // The row is taken before closing and sent after it, so a receiver does its work once the
    // dialog has been told to close.
    const ScoreSheetRow row = typedRow();
    close();
    Q_EMIT updated(row);
}

} // namespace korvex
