#include "SubjectRecords.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

QString joinPresent(const QStringList &parts, const QString &separator = u" "_s)
{
    QStringList present;
    for (const QString &p : parts) {
        if (!p.trimmed().isEmpty())
            present.append(p.trimmed());
    }
    return present.join(separator);
}

QJsonValue cell(const OrderedRecord &row, const QString &key)
{
    for (const auto &[k, v] : row) {
        if (k == key)
            return v;
    }
    return QJsonValue::Undefined;
}
} // namespace

QString Subject::sectionLabel() const
{
    return sectionName.isEmpty() ? u"All Sections"_s : sectionName;
}

QString Subject::badge() const
{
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
    s.sectionName = text(o.value("section"_L1).toObject().value("name"_L1));
    s.status = text(o.value("status"_L1));
    s.createdBy = subjects::shortName(o.value("createdBy"_L1));
    return s;
}

QList<Subject> Subject::listFrom(const QJsonValue &items)
{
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
    return a;
}

QList<SubjectClass> SubjectClass::listFromGroups(const QJsonValue &groups)
{
    QList<SubjectClass> out;
    for (const QJsonValue &g : groups.toArray())
        for (const QJsonValue &c : g.toObject().value("classes"_L1).toArray())
            out.append(fromJson(c.toObject()));
    return out;
}

QJsonObject SubjectImportRow::payload() const
{
    QJsonObject o{{u"subjectName"_s, subjectName}, {u"section"_s, section}};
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
    const QString name = joinPresent({text(p.value("firstName"_L1)), text(p.value("surname"_L1))});
    return name.isEmpty() ? u"—"_s : name;
}

QList<Subject> search(const QList<Subject> &all, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return all;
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
        QJsonValue name = cell(row, u"Subject Name"_s);
        if (name.isUndefined())
            name = cell(row, u"Name"_s);
        r.subjectName = text(name).trimmed();
        QJsonValue code = cell(row, u"Subject Code"_s);
        if (code.isUndefined())
            code = cell(row, u"Code"_s);
        if (!code.isUndefined())
            r.subjectCode = text(code).trimmed();
        const QJsonValue section = cell(row, u"Section"_s);
        r.section = section.isUndefined() ? firstSection : text(section).trimmed();
        out.append(r);
    }
    return out;
}

QJsonObject subjectPayload(const QString &title, const QString &code, const QString &section)
{
    QJsonObject o{{u"subjectName"_s, title.trimmed()}, {u"section"_s, section}};
    if (!code.trimmed().isEmpty())
        o.insert(u"subjectCode"_s, code.trimmed());
    return o;
}

} // namespace subjects

} // namespace korvex
