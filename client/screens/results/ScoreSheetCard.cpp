/*
 * Builds one student's marks as a fixed card. The constructor does all the work: it takes the
 * total and grade from the row once, lays out name and grade, then marks, then sums, and fills the
 * labels. Nothing updates the labels afterwards, so a changed row needs a new card. The text
 * getters read back what the labels show, and the edit button only reports the student's id; the
 * card changes no marks itself.
 */
#include "ScoreSheetCard.h"

#include "kit/Icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

namespace {
// Plain text format keeps QLabel from reading a name or remark that holds markup characters as
// rich text.
QLabel *plain(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

ScoreSheetCard::ScoreSheetCard(const ScoreSheetRow &row, int noOfCa, const GradingScale &scale, QWidget *parent)
    : QFrame(parent), m_studentId(row.studentId)
{
    setProperty("card", true);
    setObjectName(QStringLiteral("scoreCard"));
    // Refused marks are already left out here, so the total can be lower than the sum of the marks
    // shown on the card.
    const double total = scoresheet::total(row, noOfCa);
    const GradeResult grade = scale.gradeFor(total);
    // A student with no mark that counts has no grade yet (not an F for marks nobody gave).
    const bool marked = scoresheet::hasCountedMark(row, noOfCa);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    QLabel *name = plain(row.name, this, "scoreCardName");
    name->setWordWrap(true);
    who->addWidget(name);
    who->addWidget(plain(row.regNumber, this, "scoreCardReg"));
    top->addLayout(who, 1);
    // Without a counted mark the pill carries a sentence and no gradeTone property, because the
    // grade worked out above would then only reflect a total of 0.
    m_grade = plain(marked ? grade.displayGrade : QStringLiteral("No marks yet"), this, "gradePill");
    if (marked)
        m_grade->setProperty("gradeTone", toneName(grade.tone));
    top->addWidget(m_grade, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto *marks = new QGridLayout;
    marks->setHorizontalSpacing(8);
    int column = 0;
    // Captures column by reference and moves it on after each mark, so the exam lands in grid
    // column 2 with two CAs and in column 3 with three.
    auto addMark = [&](const QString &title, const std::optional<double> &value, ScoreField field) {
        auto *caption = plain(title, this, "scoreCardCaption");
        // A mark nobody has entered reads as a dash, never as a 0.
        auto *number = plain(value ? scoresheet::oneDecimal(*value) : QStringLiteral("—"), this, "scoreCardMark");
        // A CA mark of 25 is still shown as 25.0, but gets the bad status and a tooltip naming the
        // limit of 20. A blank mark is not refused and keeps its plain dash.
        if (scoresheet::refused(value, field)) {
            number->setProperty("status", QStringLiteral("bad"));
            number->setToolTip(QStringLiteral("Refused: a mark from 0 to %1 in steps of 0.5; it counts for nothing "
                                              "until corrected")
                                   .arg(scoresheet::maxOf(field)));
        }
        marks->addWidget(caption, 0, column, Qt::AlignHCenter);
        marks->addWidget(number, 1, column, Qt::AlignHCenter);
        ++column;
    };
    addMark(QStringLiteral("CA 1"), row.ca1, ScoreField::Ca1);
    addMark(QStringLiteral("CA 2"), row.ca2, ScoreField::Ca2);
    if (noOfCa == 3)
        addMark(QStringLiteral("CA 3"), row.ca3, ScoreField::Ca3);
    addMark(QStringLiteral("Exam"), row.exam, ScoreField::Exam);
    layout->addLayout(marks);

    auto *bottom = new QHBoxLayout;
    auto *sums = new QVBoxLayout;
    sums->setSpacing(2);
    m_total = plain(QStringLiteral("Total: %1 / 100").arg(marked ? scoresheet::oneDecimal(total) : QStringLiteral("—")),
                    this, "scoreCardTotal");
    sums->addWidget(m_total);
    // Both values go into one arg call, which replaces them in a single pass, so a remark that
    // itself contains %2 is left as it is.
    QLabel *remark =
        plain(marked ? QStringLiteral("Remark: %1 (%2)").arg(grade.remark, grade.waec) : QStringLiteral("Remark: —"),
              this, "scoreCardRemark");
    remark->setWordWrap(true);
    sums->addWidget(remark);
    bottom->addLayout(sums, 1);
    m_edit = new QPushButton(icon(QStringLiteral("pencil")), QString(), this);
    m_edit->setObjectName(QStringLiteral("editScore"));
    m_edit->setToolTip(QStringLiteral("Update Student Score"));
    m_edit->setAccessibleName(QStringLiteral("Update Student Score"));
    m_edit->setProperty("secondary", true);
    bottom->addWidget(m_edit, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    // Sends the id copied into the card, since the row passed to the constructor is only a
    // reference and may be gone by the time of a click.
    connect(m_edit, &QPushButton::clicked, this, [this] { Q_EMIT editRequested(m_studentId); });
}

QString ScoreSheetCard::totalText() const
{
    return m_total->text();
}

QString ScoreSheetCard::gradeText() const
{
    return m_grade->text();
}

} // namespace korvex
