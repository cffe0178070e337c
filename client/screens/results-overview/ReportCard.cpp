/*
 * Builds one student's report as a tree of labels inside a single replaceable body widget. The
 * constructor copies its inputs, sets the style and an outer layout, then calls build(), which
 * setResult() runs again for a changed record. build() takes the fields already parsed into the
 * result and goes to the raw JSON for the rest. The logo may come later than the card, so the
 * image is kept in a member: setLogo() fills the label on show, and a rebuild puts the picture
 * back.
 */
#include "ReportCard.h"

#include "kit/PlainText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

constexpr int kLogoSize = 64;

// The selectors match the object name set in the constructor and the "role" property set by
// label(). A role string changed in one place has to change in the other, or the label silently
// loses its rules.
const QString kStyle = uR"(
QFrame#reportCard { background: #ffffff; border: 1px solid #d6dbe3; }
QFrame#reportCard QLabel { color: #1f2937; background: transparent; font-size: 11px; }
QLabel[role="school"] { font-size: 17px; font-weight: 700; color: #0f3d6e; }
QLabel[role="motto"] { font-style: italic; color: #4b5563; }
QLabel[role="title"] { font-size: 13px; font-weight: 700; letter-spacing: 1px; color: #0f3d6e; }
QLabel[role="factName"] { color: #6b7280; font-size: 10px; }
QLabel[role="factValue"] { font-weight: 600; }
QLabel[role="head"] { background: #0f3d6e; color: #ffffff; font-weight: 700; padding: 3px 6px; }
QLabel[role="cell"] { border-bottom: 1px solid #e5e7eb; padding: 2px 6px; }
QLabel[role="commentTitle"] { font-weight: 700; color: #0f3d6e; }
QLabel[role="comment"] { border: 1px solid #e5e7eb; padding: 4px 6px; }
QLabel[role="footer"] { color: #6b7280; font-size: 10px; }
)"_s;

// The role is set before the label is first shown, so the property selectors match when the style
// is applied. A role changed on a label already styled would need the style to be applied again.
QLabel *label(const QString &text, const char *role, QWidget *parent)
{
    QLabel *l = plainLabel(text, parent);
    l->setProperty("role", QString::fromLatin1(role));
    return l;
}

// Only blank text becomes a dash; text with content comes back untouched, outer spaces included.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? u"—"_s : text;
}

} // namespace

ReportCard::ReportCard(const StudentResult &result, const QString &schoolName, const QImage &logo, QWidget *parent)
    : QFrame(parent), m_result(result), m_schoolName(schoolName), m_logoImage(logo)
{
    setObjectName(u"reportCard"_s);
    setStyleSheet(kStyle);
    setAttribute(Qt::WA_StyledBackground, true);
    // build() adds the body through layout(), so this layout has to exist before the first build.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
}

// A user school name made of spaces counts as missing. The chained JSON lookups give empty values
// when schoolInfo is absent, so that case also ends at "School".
QString ReportCard::schoolNameFor(const StudentResult &result, const QString &userSchoolName)
{
    if (!userSchoolName.trimmed().isEmpty())
        return userSchoolName.trimmed();
    const QString own = result.raw.value(u"schoolInfo"_s).toObject().value(u"schoolName"_s).toString().trimmed();
    return own.isEmpty() ? u"School"_s : own;
}

// The card never fetches the picture itself; whoever holds the address loads it and hands the
// image to setLogo().
QString ReportCard::logoAddressOf(const StudentResult &result)
{
    return result.raw.value(u"schoolInfo"_s).toObject().value(u"schoolLogo"_s).toString().trimmed();
}

// The school name and the logo image stay as they were, so the logo returns without another
// setLogo() call.
void ReportCard::setResult(const StudentResult &result)
{
    m_result = result;
    build();
}

// The label exists after each build, logo or not, so the answer comes from its pixmap.
bool ReportCard::hasLogo() const
{
    return m_logo && !m_logo->pixmap().isNull();
}

void ReportCard::setLogo(const QImage &logo)
{
    // Kept at full size, so each rebuild scales from the source image and not from an already
    // reduced one.
    m_logoImage = logo;
    if (!m_logo)
        return;
    if (logo.isNull()) {
        m_logo->clear();
        m_logo->setVisible(false);
        return;
    }
    // Keeps the proportions: an image of 200 by 100 becomes 64 by 32, centred in the 64 by 64
    // label.
    m_logo->setPixmap(QPixmap::fromImage(
        logo.scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_logo->setVisible(true);
}

// Pointers to labels inside the card are dead after this call; find them again by object name.
void ReportCard::build()
{
    // Rebuilt whole: a card is small and this keeps screen and paper identical.
    delete m_body;
    // The logo label was a child of the deleted body, so the old pointer must not be read again.
    // On the first call m_body is null and the delete does nothing.
    m_logo = nullptr;
    m_body = new QWidget(this);
    m_body->setObjectName(u"reportCardBody"_s);
    layout()->addWidget(m_body);

    const QJsonObject raw = m_result.raw;
    const QJsonObject school = raw.value(u"schoolInfo"_s).toObject();
    const QJsonObject info = raw.value(u"academicInfo"_s).toObject();
    const QJsonObject classInfo = raw.value(u"classInfo"_s).toObject();

    auto *root = new QVBoxLayout(m_body);
    root->setContentsMargins(20, 18, 20, 14);
    root->setSpacing(8);

    // School block.
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    m_logo = new QLabel(m_body);
    m_logo->setObjectName(u"reportCardLogo"_s);
    m_logo->setFixedSize(kLogoSize, kLogoSize);
    m_logo->setAlignment(Qt::AlignCenter);
    // A hidden label takes no room in the layout, so without a logo the school name starts at the
    // left margin.
    m_logo->setVisible(false);
    head->addWidget(m_logo, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *schoolName = label(m_schoolName, "school", m_body);
    schoolName->setObjectName(u"reportCardSchool"_s);
    names->addWidget(schoolName);
    const QString motto = school.value(u"schoolMotto"_s).toString().trimmed();
    if (!motto.isEmpty())
        names->addWidget(label(u"“"_s + motto + u"”"_s, "motto", m_body));
    // Blank entries are left out before joining, so a missing phone gives "address · email" with
    // no stray separator.
    QStringList contacts;
    for (const auto &key : {u"schoolAddress"_s, u"schoolPhone"_s, u"schoolEmail"_s}) {
        const QString v = school.value(key).toString().trimmed();
        if (!v.isEmpty())
            contacts.append(v);
    }
    if (!contacts.isEmpty()) {
        QLabel *c = label(contacts.join(u" · "_s), "motto", m_body);
        // Replaces the role given at creation, so the contacts line does not take the italic motto
        // rule.
        c->setProperty("role", u"factName"_s);
        c->setWordWrap(true);
        names->addWidget(c);
    }
    head->addLayout(names, 1);
    root->addLayout(head);
    // Has to follow the creation of the label, since setLogo() only stores the image when there is
    // none.
    if (!m_logoImage.isNull())
        setLogo(m_logoImage);
    if (!school.value(u"schoolLogo"_s).toString().trimmed().isEmpty() && m_logoImage.isNull())
        m_logo->setVisible(true); // the place stays while the picture is on its way
    QLabel *title = label(u"Terminal Academic Report"_s, "title", m_body);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);

    // Facts, four to a line.
    const int size = classInfo.value(u"totalStudents"_s).toInt();
    // toInt() gives 0 for a missing count, which prints as a dash here and in the position fact:
    // "3rd of —".
    const QString sizeText = size > 0 ? QString::number(size) : u"—"_s;
    QList<std::pair<QString, QString>> facts = {
        {u"Student"_s, orDash(m_result.studentName)},
        {u"Reg. no."_s, orDash(m_result.registrationNumber)},
        {u"Class"_s, orDash(m_result.classLabel)},
        {u"Session / term"_s, m_result.sessionName + u" · "_s + m_result.termName},
        {u"Class size"_s, sizeText},
    };
    // Without a position the fact is left out and the next ones move up a cell: eight facts fill
    // two lines, seven leave the last cell empty.
    if (const auto p = m_result.cardPosition())
        facts.append({u"Position"_s, results::ordinal(*p) + u" of "_s + sizeText});
    facts.append({u"Average"_s, results::percent(m_result.average)});
    facts.append({u"Total"_s, results::mark(info.value(u"totalMarks"_s))});
    auto *factGrid = new QGridLayout;
    factGrid->setHorizontalSpacing(16);
    factGrid->setVerticalSpacing(2);
    for (int i = 0; i < facts.size(); ++i) {
        // Each line of facts takes two grid rows, name above value. Fact 5 gives row 2 and column
        // 1, with its value in row 3.
        const int row = (i / 4) * 2, col = i % 4;
        factGrid->addWidget(label(facts.at(i).first, "factName", m_body), row, col);
        QLabel *value = label(facts.at(i).second, "factValue", m_body);
        // The name holds the visible heading, as in "fact_Class size", so rewording a heading also
        // changes the name used to find its value.
        value->setObjectName(u"fact_"_s + facts.at(i).first);
        value->setWordWrap(true);
        factGrid->addWidget(value, row + 1, col);
    }
    for (int c = 0; c < 4; ++c)
        factGrid->setColumnStretch(c, 1);
    root->addLayout(factGrid);

    // Subjects.
    const QJsonArray subjects = raw.value(u"subjects"_s).toArray();
    bool thirdCa = false;
    for (const QJsonValue &s : subjects) {
        // One subject with a value, 0 included, gives the whole table the extra column; subjects
        // without one show a dash there.
        const QJsonValue v = s.toObject().value(u"thirdCA"_s);
        if (!v.isUndefined() && !v.isNull())
            thirdCa = true;
    }
    // heads and keys run in parallel: column c takes its heading from one and its value from the
    // other, so a column must be inserted at the same place in both.
    QStringList heads = {u"Subject"_s, u"1st CA"_s, u"2nd CA"_s};
    QStringList keys = {u"subject"_s, u"firstCA"_s, u"secondCA"_s};
    if (thirdCa) {
        heads.append(u"3rd CA"_s);
        keys.append(u"thirdCA"_s);
    }
    heads += QStringList{u"Exam"_s, u"Total"_s, u"Grade"_s};
    keys += QStringList{u"exam"_s, u"total"_s, u"grade"_s};
    auto *table = new QGridLayout;
    table->setHorizontalSpacing(0);
    table->setVerticalSpacing(0);
    for (int c = 0; c < heads.size(); ++c) {
        QLabel *h = label(heads.at(c), "head", m_body);
        if (c > 0)
            h->setAlignment(Qt::AlignCenter);
        table->addWidget(h, 0, c);
        // With the third CA there are seven columns, and the subject gets 4 of 10 shares of the
        // spare width.
        table->setColumnStretch(c, c == 0 ? 4 : 1);
    }
    for (int r = 0; r < subjects.size(); ++r) {
        const QJsonObject line = subjects.at(r).toObject();
        for (int c = 0; c < keys.size(); ++c) {
            const QJsonValue v = line.value(keys.at(c));
            // A missing key yields an undefined value, which both branches turn into a dash, so no
            // cell is left blank.
            QLabel *cell = label(c == 0 ? orDash(v.toString()) : results::mark(v), "cell", m_body);
            if (c > 0)
                cell->setAlignment(Qt::AlignCenter);
            table->addWidget(cell, r + 1, c);
        }
    }
    root->addLayout(table);

    // Comments.
    const auto comment = [&](const QString &heading, const QString &text, const QString &name) {
        root->addWidget(label(heading, "commentTitle", m_body));
        QLabel *body = label(orDash(text), "comment", m_body);
        body->setObjectName(name);
        // Long comments grow downwards instead of widening the card.
        body->setWordWrap(true);
        root->addWidget(body);
    };
    // Both texts are read from the raw record, so comments merged into a result appear once it is
    // passed to setResult().
    comment(u"Class teacher's comment"_s, m_result.teacherFeedback(), u"reportCardTeacherComment"_s);
    comment(u"Head teacher's comment"_s, m_result.headTeacherComment(), u"reportCardHeadComment"_s);

    auto *footer = new QHBoxLayout;
    footer->addWidget(label(u"Ref: "_s + m_result.reference, "footer", m_body));
    footer->addStretch();
    footer->addWidget(label(u"Generated by KorVex"_s, "footer", m_body));
    root->addLayout(footer);
}

} // namespace korvex
