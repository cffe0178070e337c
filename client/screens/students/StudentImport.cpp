/*
 * Turns the rows of an admission spreadsheet into the JSON array sent to the service. fromSheet
 * converts each row and matches its class to an arm, keptRows drops rows without names or
 * registration number, refusal looks for a reason not to send the rest, and payload writes them
 * out. They are meant to run in that order, because refusal and payload take the kept rows as
 * given and do not filter again. Nothing is stored between the steps.
 */
#include "StudentImport.h"

#include "screens/academic-common/StudentFields.h"

#include <QLocale>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

// Headings are compared exactly, including case and spaces, and the first of two equal headings
// wins. A missing column gives Undefined, which differs from a cell holding null.
QJsonValue cell(const OrderedRecord &row, const QString &heading)
{
    for (const auto &[key, value] : row) {
        if (key == heading)
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// The first of the headings whose cell holds something.
QJsonValue firstFilled(const OrderedRecord &row, std::initializer_list<QString> headings)
{
    for (const QString &heading : headings) {
        const QJsonValue v = cell(row, heading);
        if (json::truthy(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Numbers become their exact text; texts and anything else stay as the reader gave them.
QJsonValue asText(const QJsonValue &v)
{
    return v.isDouble() ? QJsonValue(studentimport::exactText(v.toDouble())) : v;
}

// The fallback is returned as it is; only a filled cell goes through asText.
QJsonValue orEmpty(const QJsonValue &v, const QJsonValue &fallback = QString())
{
    return json::truthy(v) ? asText(v) : fallback;
}

// Gives nothing instead of an empty text, so that toPayload can leave the key out.
std::optional<QJsonValue> orAbsent(const QJsonValue &v)
{
    if (json::truthy(v))
        return asText(v);
    return std::nullopt;
}

// A phone held as a number keeps what its format showed (the leading zero of 08031110001).
QJsonValue phoneCell(const QJsonValue &v, const QString &heading, const SheetNumberFormats &formats)
{
    // For the number 8031110001 in a column formatted to eleven digits, the shown text
    // "08031110001" is used. When the formats have no text for the heading, orEmpty gives the
    // plain digits "8031110001", without the zero.
    if (v.isDouble()) {
        const QString shown = formats.shown(heading, v.toDouble());
        if (!shown.isEmpty())
            return shown;
    }
    return orEmpty(v);
}

} // namespace

// The names are JSON values and need not be texts, hence the conversion.
QString StudentImportRow::name() const
{
    return json::toText(firstName) + u' ' + json::toText(lastName);
}

QString StudentImportRow::previewClass() const
{
    if (!classLabel.isEmpty())
        return classLabel;
    if (!classCode.isEmpty())
        return classCode;
    return u"—"_s;
}

QJsonObject StudentImportRow::toPayload() const
{
    QJsonObject p;
    p.insert(u"firstName"_s, firstName);
    p.insert(u"lastName"_s, lastName);
    p.insert(u"middleName"_s, middleName);
    p.insert(u"gender"_s, gender);
    p.insert(u"registrationNumber"_s, registrationNumber);
    p.insert(u"address"_s, address);
    p.insert(u"city"_s, city);
    p.insert(u"state"_s, state);
    p.insert(u"classCode"_s, classCode);
    // Section name, class id and e-mails appear only when known, while the other keys are written
    // even when their value is empty.
    if (sectionName)
        p.insert(u"sectionName"_s, *sectionName);
    if (!classId.isEmpty())
        p.insert(u"classId"_s, classId);
    if (email)
        p.insert(u"email"_s, *email);
    if (nextOfKinEmail)
        p.insert(u"nextOfKinEmail"_s, *nextOfKinEmail);
    p.insert(u"nextOfKinFullname"_s, nextOfKinFullname);
    p.insert(u"nextOfKinPhoneNumber"_s, nextOfKinPhoneNumber);
    p.insert(u"nextOfKinRelationship"_s, nextOfKinRelationship);
    return p;
}

namespace studentimport {

QString exactText(double value)
{
    // Infinity and NaN have no positional digits, so they take the default conversion.
    if (!std::isfinite(value))
        return QString::number(value);
    // The shortest text that reads back as the same number, always in plain positional notation.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Never fails: a missing cell becomes an empty text, a default or an absent field, and an unknown
// class keeps its text. Judging the result is left to keptRows and refusal.
StudentImportRow fromSheetRow(const OrderedRecord &row, const ClassArmMatcher &matcher,
                              const SheetNumberFormats &formats)
{
    StudentImportRow r;
    r.firstName = orEmpty(cell(row, u"First Name"_s));
    r.lastName = orEmpty(cell(row, u"Last Name"_s));
    r.middleName = orEmpty(cell(row, u"Middle Name"_s));
    const QJsonValue gender = cell(row, u"Gender"_s);
    // Only the case is changed, so "Female" becomes "female"; an empty cell counts as male.
    r.gender = json::truthy(gender) ? json::toText(gender).toLower() : u"male"_s;
    // Either heading will do. "Reg No" is also consulted when the "Registration Number" column
    // exists but this row's cell is empty.
    r.registrationNumber = orEmpty(firstFilled(row, {u"Registration Number"_s, u"Reg No"_s}));
    r.address = orEmpty(cell(row, u"Address"_s));
    r.city = orEmpty(cell(row, u"City"_s));
    r.state = orEmpty(cell(row, u"State"_s));
    r.email = orAbsent(firstFilled(row, {u"Email"_s, u"Student Email"_s}));
    r.nextOfKinEmail = orAbsent(cell(row, u"Guardian Email"_s));
    r.nextOfKinFullname = orEmpty(cell(row, u"Guardian Name"_s));
    r.nextOfKinPhoneNumber = phoneCell(cell(row, u"Guardian Phone"_s), u"Guardian Phone"_s, formats);
    r.nextOfKinRelationship = orEmpty(cell(row, u"Relationship"_s), u"Parent"_s);

    const QJsonValue classCell = firstFilled(row, {u"Class"_s, u"Class Code"_s});
    // A class held as a number is turned into its exact text first, so a cell with 7 is matched as
    // "7". Trimming lets " JSS1 A " be matched without its outer spaces.
    const QString classText = json::truthy(classCell) ? json::toText(asText(classCell)).trimmed() : QString();
    if (const auto arm = matcher.match(classText)) {
        r.classCode = studentfields::text(*arm, u"code"_s);
        r.classId = studentfields::text(*arm, u"_id"_s);
        r.sectionName = studentfields::armSectionName(*arm);
        r.classLabel = studentfields::armLabel(*arm);
    } else {
        // The sheet's own text stands in for code and label, so the preview and the refusal can
        // quote it. Section name and class id stay unset, and refusal recognises the row by the
        // missing section name.
        r.classCode = classText;
        r.classLabel = classText;
    }
    return r;
}

QList<StudentImportRow> fromSheet(const QList<OrderedRecord> &rows, const ClassArmMatcher &matcher,
                                  const SheetNumberFormats &formats)
{
    QList<StudentImportRow> out;
    out.reserve(rows.size());
    for (const OrderedRecord &row : rows)
        out.append(fromSheetRow(row, matcher, formats));
    return out;
}

// Rows are dropped without a message, so a caller that wants to report them must compare the list
// sizes.
QList<StudentImportRow> keptRows(const QList<StudentImportRow> &rows)
{
    QList<StudentImportRow> out;
    for (const StudentImportRow &r : rows) {
        if (json::truthy(r.firstName) && json::truthy(r.lastName) && json::truthy(r.registrationNumber))
            out.append(r);
    }
    return out;
}

// Goes through all rows before answering, so the message gives the full count and one example. The
// pointers refer into `kept`, which is not changed meanwhile.
std::optional<QString> refusal(const QList<StudentImportRow> &kept)
{
    qsizetype incomplete = 0;
    const StudentImportRow *firstIncomplete = nullptr;
    qsizetype unmatched = 0;
    const StudentImportRow *firstUnmatched = nullptr;
    for (const StudentImportRow &r : kept) {
        if (!json::truthy(r.address) || !json::truthy(r.city) || !json::truthy(r.state) ||
            !json::truthy(r.nextOfKinFullname)) {
            // The old count is tested before it is raised, so only the first incomplete row is
            // remembered: with three of them, the pointer stays on the first and the count ends at
            // 3.
            if (!incomplete++)
                firstIncomplete = &r;
        }
        // The section name stands for a matched class, as fromSheetRow sets it only from an arm. A
        // row can count both here and as incomplete.
        if (!r.sectionName || r.sectionName->isEmpty()) {
            if (!unmatched++)
                firstUnmatched = &r;
        }
    }
    // Missing details are reported before unmatched classes. With two rows of the first kind and
    // one of the second, the class problem shows only after the details are filled in.
    if (firstIncomplete) {
        // Both values go into one arg() call, which replaces the marks in a single pass; a "%2"
        // inside a name is not taken for a mark.
        return u"%1 row(s) are missing Address, City, State or Guardian Name (e.g. %2)."_s.arg(
            QString::number(incomplete), firstIncomplete->name());
    }
    if (firstUnmatched) {
        return u"%1 row(s) have a class that doesn't match any class in the school (e.g. \"%2\")."_s.arg(
            QString::number(unmatched), firstUnmatched->classCode);
    }
    return std::nullopt;
}

QJsonArray payload(const QList<StudentImportRow> &kept)
{
    QJsonArray out;
    for (const StudentImportRow &r : kept)
        out.append(r.toPayload());
    return out;
}

} // namespace studentimport
} // namespace korvex
