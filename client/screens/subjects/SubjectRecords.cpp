/*
 * Converts subjects and allocations between the service's JSON, spreadsheet rows and the records
 * the screens display. The fromJson() functions read the nested shape the service lists, and the
 * payload functions build the flat shape it is sent. Writes still waiting in the queue are merged
 * by subjectsWithQueued() and allocationsWithQueued(), which work on raw JSON and must therefore
 * run before the records are parsed. They also reshape queued data, because a queued write names
 * things flatly where the list nests objects.
 */
#include "SubjectRecords.h"

#include "kit/QueuedInList.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
// Accepts numbers because ids and spreadsheet cells may hold them: 101.0 becomes "101", since the
// 'g' format drops trailing zeros. Null, booleans, arrays, objects and missing values become an
// empty string.
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

// Trims each part and skips blank ones, so a missing part leaves no stray separator: "JSS1" and "
// " give "JSS1", not "JSS1 ".
QString joinPresent(const QStringList &parts, const QString &separator = u" "_s)
{
    QStringList present;
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            present.append(p.trimmed());
    }
    return present.join(separator);
}

// Returns Undefined for a missing column so that importRows() can tell it from a column that is
// there but blank. If a key occurs twice, the first one wins.
QJsonValue cell(const OrderedRecord &row, const QString &key)
{
    for (const auto &[k, v] : row) {
        if (k == key)
            return v;
    }
    return QJsonValue::Undefined;
}
const queuedinlist::Endpoint &subjectEndpoint()
{
    // Built on first use and kept for the life of the program, so returning a reference is sound.
    static const queuedinlist::Endpoint endpoint(u"/subject"_s, {u"/subject"_s, u"/subject/bulk"_s}, {},
                                                 {u"/subject/update"_s});
    return endpoint;
}

const queuedinlist::Endpoint &allocationEndpoint()
{
    static const queuedinlist::Endpoint endpoint(u"/subject-class"_s, {u"/subject-class/create"_s});
    return endpoint;
}
} // namespace

QString Subject::sectionLabel() const
{
    return sectionName.isEmpty() ? u"All Sections"_s : sectionName;
}

QString Subject::badge() const
{
    // "FMTH" gives "FM"; a subject without a code falls back to its name, so "Biology" gives "BI".
    const QString from = subjectCode.isEmpty() ? subjectName : subjectCode;
    return from.left(2).toUpper();
}

QString Subject::choiceLabel() const
{
    return subjectCode.isEmpty() ? subjectName : QStringLiteral("%1 (%2)").arg(subjectName, subjectCode);
}

Subject Subject::fromJson(const QJsonObject &o)
{
    Subject s;
    s.id = text(o.value("_id"_L1));
    s.subjectName = text(o.value("subjectName"_L1));
    s.subjectCode = text(o.value("subjectCode"_L1));
    // toObject() turns a plain string into an empty object, so a section given only by name would
    // be lost here. subjectsWithQueued() wraps such names beforehand.
    s.sectionName = text(o.value("section"_L1).toObject().value("name"_L1));
    s.status = text(o.value("status"_L1));
    s.createdBy = subjects::shortName(o.value("createdBy"_L1));
    s.waitingMark = queuedinlist::markOf(o);
    s.queuedCreate = queuedinlist::isQueuedCreate(o);
    return s;
}

QList<Subject> Subject::listFrom(const QJsonValue &items)
{
    // A value that is not an array converts to an empty one, so the result is then an empty list.
    QList<Subject> out;
    for (const QJsonValue &v : items.toArray())
        out.append(fromJson(v.toObject()));
    return out;
}

QString SubjectClass::subjectLabel() const
{
    return subjectCode.isEmpty() ? subjectName : QStringLiteral("%1 (%2)").arg(subjectName, subjectCode);
}

QString SubjectClass::classLabel() const
{
    return joinPresent({classCode, classSubclass});
}

QString SubjectClass::periodLabel() const
{
    // Either half may be missing on its own: a session "2024/2025" without a term reads "2024/2025
    // / —".
    return QStringLiteral("%1 / %2").arg(session.isEmpty() ? u"—"_s : session, term.isEmpty() ? u"—"_s : term);
}

QString SubjectClass::statusLabel() const
{
    return status == u"active"_s ? u"Portal Active"_s : status;
}

QString SubjectClass::sheetTitle() const
{
    return subjectName.trimmed().isEmpty() ? u"Score Sheet"_s : subjectName + u" Sheet"_s;
}

SubjectClass SubjectClass::fromJson(const QJsonObject &o)
{
    SubjectClass a;
    a.id = text(o.value("_id"_L1));
    const QJsonObject subject = o.value("subject"_L1).toObject();
    a.subjectId = text(subject.value("_id"_L1));
    a.subjectName = text(subject.value("subjectName"_L1));
    a.subjectCode = text(subject.value("subjectCode"_L1));
    const QJsonObject cls = o.value("class"_L1).toObject();
    a.classId = text(cls.value("_id"_L1));
    a.classCode = text(cls.value("code"_L1));
    a.classSubclass = text(cls.value("subclass"_L1));
    a.teacher = subjects::shortName(o.value("teacher"_L1));
    a.session = text(o.value("session"_L1).toObject().value("session"_L1));
    a.term = text(o.value("term"_L1).toObject().value("term"_L1));
    a.status = text(o.value("status"_L1));
    a.waitingMark = queuedinlist::markOf(o);
    a.queuedCreate = queuedinlist::isQueuedCreate(o);
    return a;
}

// The service groups allocations, each group holding its own under "classes"; the groups are
// walked in order and their boundaries dropped.
QList<SubjectClass> SubjectClass::listFromGroups(const QJsonValue &groups)
{
    QList<SubjectClass> out;
    for (const QJsonValue &g : groups.toArray())
        for (const QJsonValue &c : g.toObject().value("classes"_L1).toArray())
            out.append(fromJson(c.toObject()));
    return out;
}

// Walks the groups as listFromGroups() does but keeps the raw JSON, the form
// allocationsWithQueued() takes; listFrom() can parse the result afterwards.
QJsonArray SubjectClass::flatten(const QJsonValue &groups)
{
    QJsonArray out;
    for (const QJsonValue &g : groups.toArray())
        for (const QJsonValue &c : g.toObject().value("classes"_L1).toArray())
            out.append(c);
    return out;
}

QList<SubjectClass> SubjectClass::listFrom(const QJsonArray &flat)
{
    QList<SubjectClass> out;
    for (const QJsonValue &c : flat)
        out.append(fromJson(c.toObject()));
    return out;
}

QJsonObject SubjectImportRow::payload() const
{
    QJsonObject o{{u"subjectName"_s, subjectName}, {u"section"_s, section}};
    // The test is whether a code is set, not whether it has text: a blank cell under a code column
    // is sent as "", while a sheet without that column sends no code at all.
    if (subjectCode)
        o.insert(u"subjectCode"_s, *subjectCode);
    return o;
}

namespace subjects {

QString shortName(const QJsonValue &person)
{
    if (!person.isObject())
        return u"—"_s;
    const QJsonObject p = person.toObject();
    // Either name alone is enough; the dash stands in only when both are blank or person is not an
    // object.
    const QString name = joinPresent({text(p.value("firstName"_L1)), text(p.value("surname"_L1))});
    return name.isEmpty() ? u"—"_s : name;
}

QList<Subject> search(const QList<Subject> &all, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return all;
    // Lowering both sides makes the match ignore case, and any one of name, code or section is
    // enough: "sci" finds a subject whose section is "Science".
    const QString needle = typed.toLower();
    QList<Subject> out;
    for (const Subject &s : all) {
        if (s.subjectName.toLower().contains(needle) || s.subjectCode.toLower().contains(needle) ||
            s.sectionName.toLower().contains(needle))
            out.append(s);
    }
    return out;
}

WorkbookRows exportRows(const QList<Subject> &all)
{
    WorkbookRows out;
    for (const Subject &s : all)
        out.append({{u"Subject Name"_s, s.subjectName},
                    {u"Subject Code"_s, s.subjectCode},
                    {u"Section"_s, s.sectionLabel()},
                    {u"Status"_s, s.status},
                    {u"Created By"_s, s.createdBy}});
    return out;
}

QList<SubjectImportRow> importRows(const WorkbookRows &sheet, const QString &firstSection)
{
    QList<SubjectImportRow> out;
    for (const OrderedRecord &row : sheet) {
        SubjectImportRow r;
        // The short heading is tried only when the long one is missing. A blank "Subject Name"
        // cell is taken as it is, even if the row also has "Name".
        QJsonValue name = cell(row, u"Subject Name"_s);
        if (name.isUndefined())
            name = cell(row, u"Name"_s);
        r.subjectName = text(name).trimmed();
        QJsonValue code = cell(row, u"Subject Code"_s);
        if (code.isUndefined())
            code = cell(row, u"Code"_s);
        // Left unset when neither heading exists, which payload() relies on to leave the code out.
        if (!code.isUndefined())
            r.subjectCode = text(code).trimmed();
        const QJsonValue section = cell(row, u"Section"_s);
        // The default section fills in for a missing column only; a blank cell stays blank.
        r.section = section.isUndefined() ? firstSection : text(section).trimmed();
        out.append(r);
    }
    return out;
}

QJsonObject subjectPayload(const QString &title, const QString &code, const QString &section)
{
    QJsonObject o{{u"subjectName"_s, title.trimmed()}, {u"section"_s, section}};
    // The code is optional in the form, so a blank one is left out here, unlike a blank code in an
    // import row.
    if (!code.trimmed().isEmpty())
        o.insert(u"subjectCode"_s, code.trimmed());
    return o;
}

bool changesSubjects(const QueuedMutation &entry)
{
    return queuedinlist::concerns(entry, subjectEndpoint());
}

bool changesAllocations(const QueuedMutation &entry)
{
    return queuedinlist::concerns(entry, allocationEndpoint());
}

QJsonArray subjectsWithQueued(const QJsonArray &subjects, const QList<QueuedMutation> &queue)
{
    QJsonArray out;
    // The overlay lays the queued writes over the list first, then the creates are expanded by
    // "subjects", the key under which the import dialog sends its rows.
    const QJsonArray laid =
        queuedinlist::expandCreated(queuedinlist::overlay(subjects, queue, subjectEndpoint()), u"subjects"_s);
    for (const QJsonValue &v : laid) {
        QJsonObject subject = v.toObject();
        // The writes name the section by its name; the list holds it as an object.
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(subject)) {
            // A queued create carries its section on the laid-out subject itself, while an edit
            // has it in the waiting write's payload.
            const QJsonValue section = w.kind == queuedinlist::Waiting::Kind::Create ? subject.value("section"_L1)
                                                                                     : w.payload.value("section"_L1);
            // Refused writes must not alter what the list shows, and isString() leaves a section
            // that is already an object alone. "Science" becomes {"name": "Science"}, which
            // fromJson() can read. With several waiting edits the last one in the loop decides.
            if (!w.refused() && section.isString() &&
                (w.kind == queuedinlist::Waiting::Kind::Create || w.kind == queuedinlist::Waiting::Kind::Edit))
                subject.insert(u"section"_s, QJsonObject{{u"name"_s, section}});
        }
        // A status already present is kept; only a queued create without one is shown as active.
        if (queuedinlist::isQueuedCreate(subject) && !subject.contains("status"_L1))
            subject.insert(u"status"_s, u"active"_s);
        out.append(subject);
    }
    return out;
}

QJsonArray allocationsWithQueued(const QJsonArray &allocations, const QList<QueuedMutation> &queue,
                                 const QList<Subject> &subjects, const QJsonArray &arms,
                                 const QList<AcademicSession> &sessions, const QList<AcademicTerm> &terms)
{
    QJsonArray out;
    for (const QJsonValue &v : queuedinlist::overlay(allocations, queue, allocationEndpoint())) {
        QJsonObject a = v.toObject();
        // Entries that are not queued creates already have the nested shape, so they pass through
        // unchanged and in their place.
        if (!queuedinlist::isQueuedCreate(a)) {
            out.append(a);
            continue;
        }
        // The subject and the arm by the ids the allocation was made with, else by name and code.
        const QString subjectName = text(a.value("subjectName"_L1));
        // When an id is present it alone decides the match; the name is compared only without one.
        // A subject not found still keeps its name but gets no code.
        const QString subjectId = text(a.value("subjectId"_L1));
        QJsonObject subject{{u"subjectName"_s, subjectName}};
        const auto known = std::find_if(subjects.cbegin(), subjects.cend(), [&](const Subject &s) {
            return subjectId.isEmpty() ? s.subjectName == subjectName : s.id == subjectId;
        });
        if (known != subjects.cend() && !known->subjectCode.isEmpty())
            subject.insert(u"subjectCode"_s, known->subjectCode);
        // Starts from the code alone and is replaced whole when an arm has the same id. Two arms
        // may both be "JSS1", so only the id can supply the right subclass; without a match the
        // label shows just the code.
        QJsonObject arm{{u"code"_s, a.value("classCode"_L1)}};
        for (const QJsonValue &v : arms)
            if (const QJsonObject o = v.toObject();
                !text(a.value("classId"_L1)).isEmpty() && text(o.value("_id"_L1)) == text(a.value("classId"_L1)))
                arm = QJsonObject{{u"_id"_s, o.value("_id"_L1)},
                                  {u"code"_s, o.value("code"_L1)},
                                  {u"subclass"_s, o.value("subclass"_L1)}};
        // The queued write holds ids where the table needs names. An id not among those given
        // leaves the name empty, and periodLabel() then shows a dash.
        QString session, term;
        for (const AcademicSession &s : sessions)
            if (s.id == text(a.value("session"_L1)))
                session = s.session;
        for (const AcademicTerm &t : terms)
            if (t.id == text(a.value("term"_L1)))
                term = t.term;
        // Rebuilds the flat write in the nested shape SubjectClass::fromJson() reads. The teacher
        // is known only by e-mail address, so that goes in as the first name and shortName()
        // displays it. The queue's own field is copied over because this object replaces the
        // overlaid one, and its waiting state would otherwise be lost.
        QJsonObject made{{u"_id"_s, a.value("_id"_L1)},
                         {u"subject"_s, subject},
                         {u"class"_s, arm},
                         {u"teacher"_s, QJsonObject{{u"firstName"_s, a.value("teacherEmail"_L1)}}},
                         {u"session"_s, QJsonObject{{u"session"_s, session}}},
                         {u"term"_s, QJsonObject{{u"term"_s, term}}},
                         {queuedinlist::kField, a.value(queuedinlist::kField)}};
        out.append(made);
    }
    return out;
}

} // namespace subjects

} // namespace korvex
