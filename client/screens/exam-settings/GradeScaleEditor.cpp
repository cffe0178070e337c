/*
 * Edits a grading scale as rows of grade, lowest score and remark, and turns them into bands or an
 * error sentence. setBands() and addRow() build rows through makeRow(), and each change of the
 * rows ends in updateLimits(), which sets the buttons and emits rowsChanged(). m_rows and
 * m_rowWidgets run in parallel: index i in both means the same row. Nothing is validated across
 * rows while typing; read() does that when the scale is to be saved.
 */
#include "GradeScaleEditor.h"

#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kGradeWidth = 72;
constexpr int kScoreWidth = 96;

// A number with up to two decimals, typed with a point whatever the system language. The range is
// checked when the scale is saved, with a sentence: refusing the third digit of "150" here would leave
// "15" in the field, a different band than the one typed.
QValidator *scoreValidator(QObject *parent)
{
    // Unfinished input such as "-", "." or an empty field matches too. That keeps Enter working,
    // since QLineEdit emits returnPressed only for acceptable text, and leaves the refusal to
    // read().
    static const QRegularExpression pattern(u"^-?\\d{0,4}(\\.\\d{0,2})?$"_s);
    return new QRegularExpressionValidator(pattern, parent);
}

QString scoreText(double score)
{
    // The 'g' format drops trailing zeros: 70 gives "70" and 69.5 gives "69.5". Six digits are
    // enough for scores up to 100 with two decimals, and the point matches the C locale that
    // read() parses with.
    return QString::number(score, 'g', 6);
}

QLabel *head(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("fieldLabel", true);
    return label;
}

} // namespace

GradeScaleEditor::GradeScaleEditor(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"gradeScaleEditor"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto *heads = new QHBoxLayout;
    heads->setSpacing(10);
    QLabel *grade = head(u"Grade"_s, this);
    grade->setFixedWidth(kGradeWidth);
    QLabel *score = head(u"From score"_s, this);
    score->setFixedWidth(kScoreWidth);
    heads->addWidget(grade);
    heads->addWidget(score);
    heads->addWidget(head(u"Remark"_s, this), 1);
    heads->addSpacing(40);
    outer->addLayout(heads);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    outer->addLayout(m_rowsLayout);
    m_add = new QPushButton(icon(u"plus"_s), u" Add grade"_s, this);
    m_add->setObjectName(u"addGrade"_s);
    m_add->setProperty("secondary", true);
    connect(m_add, &QPushButton::clicked, this, &GradeScaleEditor::addRow);
    outer->addWidget(m_add, 0, Qt::AlignLeft);
    // This first fill emits rowsChanged() before an owner can connect to it, so an owner that
    // depends on the rows must look at them once itself.
    setBands(standardGradeBands());
}

// Adds the line to the layout and to m_rowWidgets but only returns the Row. The caller must append
// it to m_rows at once, or the two lists no longer match by index.
GradeScaleEditor::Row GradeScaleEditor::makeRow(const GradeBand &band)
{
    auto *line = new QWidget(this);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    Row row{new QLineEdit(band.grade.toUpper(), line), new QLineEdit(line), new QLineEdit(band.remark, line),
            new QPushButton(icon(u"trash-2"_s), QString(), line)};
    row.grade->setObjectName(u"gradeLetter"_s);
    // setMaxLength() also cuts text that is already in the field, so a longer grade from the given
    // band is shortened here.
    row.grade->setMaxLength(3);
    row.grade->setFixedWidth(kGradeWidth);
    row.grade->setAccessibleName(u"Grade"_s);
    // Grades are letters in capitals: typing "b+" shows "B+".
    connect(row.grade, &QLineEdit::textEdited, row.grade, [edit = row.grade](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() moves the cursor to the end, so its position is restored for typing in the
            // middle of a grade. It does not emit textEdited, so the handler does not call itself.
            const int at = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
    row.score->setObjectName(u"gradeScore"_s);
    row.score->setValidator(scoreValidator(row.score));
    row.score->setFixedWidth(kScoreWidth);
    row.score->setAccessibleName(u"From score"_s);
    // A blank new row shows an empty score, while a real lowest band such as "F" from 0 shows "0".
    row.score->setText(band.grade.isEmpty() && band.remark.isEmpty() && band.minScore == 0 ? QString()
                                                                                           : scoreText(band.minScore));
    row.remark->setObjectName(u"gradeRemark"_s);
    row.remark->setMaxLength(40);
    row.remark->setAccessibleName(u"Remark"_s);
    row.remove->setObjectName(u"removeGrade"_s);
    row.remove->setToolTip(u"Remove grade"_s);
    row.remove->setAccessibleName(u"Remove grade"_s);
    row.remove->setProperty("secondary", true);
    for (QLineEdit *edit : {row.grade, row.score, row.remark})
        connect(edit, &QLineEdit::returnPressed, this, &GradeScaleEditor::submitRequested);
    layout->addWidget(row.grade);
    layout->addWidget(row.score);
    layout->addWidget(row.remark, 1);
    layout->addWidget(row.remove);
    // The index is looked up at the click, since removing an earlier row shifts the later ones.
    connect(row.remove, &QPushButton::clicked, this, [this, line] { removeRow(int(m_rowWidgets.indexOf(line))); });
    m_rowsLayout->addWidget(line);
    m_rowWidgets.append(line);
    return row;
}

// Bands after the twelfth are dropped and a short list is filled with blank rows: one band gives
// that row and one blank row.
void GradeScaleEditor::setBands(const QList<GradeBand> &bands)
{
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_rows.clear();
    for (const GradeBand &b : bands.mid(0, kMaxRows))
        m_rows.append(makeRow(b));
    while (m_rows.size() < kMinRows)
        m_rows.append(makeRow({}));
    updateLimits();
}

void GradeScaleEditor::addRow()
{
    if (m_rows.size() >= kMaxRows)
        return;
    m_rows.append(makeRow({}));
    updateLimits();
    m_rows.last().grade->setFocus();
}

void GradeScaleEditor::removeRow(int index)
{
    // Also covers the -1 that indexOf() gives for a line no longer listed.
    if (index < 0 || index >= m_rows.size() || m_rows.size() <= kMinRows)
        return;
    m_rows.removeAt(index);
    // Deleted later, not at once, because the call may come from the clicked signal of a button
    // inside this line.
    m_rowWidgets.takeAt(index)->deleteLater();
    updateLimits();
}

QList<QWidget *> GradeScaleEditor::focusOrder() const
{
    QList<QWidget *> out;
    for (const Row &r : m_rows)
        out << r.grade << r.score << r.remark << r.remove;
    out << m_add;
    return out;
}

// With 2 rows no row can be removed, with 12 none can be added. The signal comes last, when both
// lists are already up to date for its listeners.
void GradeScaleEditor::updateLimits()
{
    for (const Row &r : m_rows)
        r.remove->setEnabled(m_rows.size() > kMinRows);
    m_add->setEnabled(m_rows.size() < kMaxRows);
    Q_EMIT rowsChanged();
}

// Checks in three passes: each score by itself, then the lowest one, then the order. Callers must
// look at error first, because bands may already hold entries when an early check fails.
GradeScaleEditor::Reading GradeScaleEditor::read() const
{
    Reading out;
    for (const Row &r : m_rows) {
        const QString grade = r.grade->text().trimmed().toUpper();
        if (grade.isEmpty())
            continue;
        const QString typed = r.score->text().trimmed();
        bool ok = true;
        // The C locale takes "69.5" whatever the system language. An empty field skips the
        // conversion and counts as 0; "-" fails it and is refused below.
        const double score = typed.isEmpty() ? 0.0 : QLocale::c().toDouble(typed, &ok);
        if (!ok || !std::isfinite(score) || score < 0 || score > 100) {
            out.error = u"Every grade needs a minimum score from 0 to 100."_s;
            r.score->setFocus();
            return out;
        }
        out.bands.append({grade, score, r.remark->text().trimmed()});
    }
    // Starts above the highest accepted score of 100, so the first band replaces it. Minimums 70,
    // 50 and 40 leave 40, which is refused because totals under 40 would have no grade.
    double lowest = 101;
    for (const GradeBand &b : out.bands)
        lowest = std::min(lowest, b.minScore);
    if (!out.bands.isEmpty() && lowest != 0) {
        out.error = u"The lowest grade must start at 0."_s;
        return out;
    }
    // Listed from the highest band down, each with its own minimum: two bands from the same score, or a
    // band listed under a lower one, would grade some totals in a way nobody chose.
    QList<const Row *> kept;
    // Skips the same blank grades as the first loop, so kept.at(i) is the row of out.bands.at(i)
    // and the focus goes to the right field.
    for (const Row &r : m_rows) {
        if (!r.grade->text().trimmed().isEmpty())
            kept.append(&r);
    }
    // Comparing neighbours is enough: when every step goes down, no two minimums are equal. 70, 70
    // asks for an own minimum, and 50, 70 asks for the other order.
    for (qsizetype i = 1; i < out.bands.size(); ++i) {
        const double above = out.bands.at(i - 1).minScore;
        const double here = out.bands.at(i).minScore;
        if (here == above || here > above) {
            out.error = here == above ? u"Each grade needs its own minimum score."_s
                                      : u"List the grades from the highest minimum score down."_s;
            kept.at(i)->score->setFocus();
            out.bands.clear();
            return out;
        }
    }
    return out;
}

} // namespace korvex
