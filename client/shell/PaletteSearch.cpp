/*
 * Indexes the cached lists of students, staff, classes and subjects and searches them as the user
 * types. rebuild() takes the records out of each cached answer, lets add() append their texts to
 * one buffer and then removes duplicates; find() scans the entries and returns hits that carry an
 * entry number, with which record() goes back to the cache for the whole object. Entries refer to
 * m_text by offset and to m_sources by index, so the three are cleared and filled together, and a
 * hit's entry number belongs to the index it was found in.
 */
#include "PaletteSearch.h"

#include "data/Json.h"
#include "data/OfflineCache.h"

#include <QSet>

#include <array>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().trimmed();
}

// Empty parts are left out, so a missing middle name leaves no double space: "A", "", "B" gives "A
// B".
QString joined(const QStringList &parts, const QString &separator = u" "_s)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept.append(p);
    return kept.join(separator);
}

// An arm that is not an object, such as a bare id, gives an empty label, which joined() then
// leaves out of a student's detail.
QString armLabel(const QJsonValue &arm)
{
    const QJsonObject o = arm.toObject();
    return joined({text(o, "code"), text(o, "subclass")});
}

// The records of a cached list answer: under its named list, else `data`, and for lists grouped under
// a parent (class arms by section) the members of every group.
QJsonArray recordsIn(const QJsonValue &body, const QString &listKey)
{
    QJsonValue list = body.isArray() ? body : json::member(body, listKey);
    if (!list.isArray())
        list = json::member(json::member(body, u"data"_s), listKey);
    if (!list.isArray())
        list = json::member(body, u"data"_s);
    QJsonArray out;
    for (const QJsonValue &v : list.toArray()) {
        const QJsonValue inner = json::member(v, u"classes"_s);
        // The key test keeps a record of another list whole even if it has a "classes" array of
        // its own. Positions count the flattened result: after a section of three arms, the next
        // section's first arm is number 3. add() and record() both rely on this same numbering.
        if (inner.isArray() && listKey == u"classes"_s)
            for (const QJsonValue &c : inner.toArray())
                out.append(c);
        else
            out.append(v);
    }
    return out;
}

struct ListOf {
    PaletteSearch::Kind kind;
    QString path, listKey;
};

// Every cached page of each list: the prefetch's request, the screens' own, later pages.
const std::array<ListOf, 4> &lists()
{
    // The order must match PaletteSearch::Kind, because record() uses the kind as an index into
    // this array.
    static const std::array<ListOf, 4> all = {{{PaletteSearch::Kind::Student, u"/student"_s, u"students"_s},
                                               {PaletteSearch::Kind::Staff, u"/staff"_s, u"staffMembers"_s},
                                               {PaletteSearch::Kind::Class, u"/class"_s, u"classes"_s},
                                               {PaletteSearch::Kind::Subject, u"/subject"_s, u"data"_s}}};
    return all;
}

// The texts a record is shown and found by: its title, its detail and what else it is found by.
struct Texts {
    QString title, detail, also, phone;
};

Texts textsOf(PaletteSearch::Kind kind, const QJsonObject &r)
{
    switch (kind) {
    case PaletteSearch::Kind::Student: {
        const QString phone = text(r.value("nextOfKin"_L1).toObject(), "phoneNumber");
        // The line break keeps the end of the number and the start of the phone from forming a
        // match together.
        return {joined({text(r, "firstName"), text(r, "middleName"), text(r, "lastName")}),
                joined({text(r, "registrationNumber"), armLabel(r.value("class"_L1)), phone}, u" · "_s),
                text(r, "registrationNumber") + u'\n' + phone, phone};
    }
    case PaletteSearch::Kind::Staff:
        return {joined({text(r, "firstName"), text(r, "otherName"), text(r, "surname")}),
                joined({text(r, "staffType"), text(r, "email")}, u" · "_s), text(r, "email"), {}};
    case PaletteSearch::Kind::Class: {
        const QJsonValue section = r.value("section"_L1);
        // The title has a space between code and subclass and the extra text has none, so an arm
        // "JSS1" "A" is found by both "jss1 a" and "jss1a".
        return {armLabel(r), section.isObject() ? text(section.toObject(), "sectionName") : QString(),
                text(r, "code") + text(r, "subclass"), {}};
    }
    case PaletteSearch::Kind::Subject:
        return {text(r, "subjectName"), text(r, "subjectCode"), text(r, "subjectCode"), {}};
    }
    return {};
}

} // namespace

QString PaletteSearch::phoneDigits(const QString &phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits.append(c);
    // "+234 801 000 0000" has 13 digits and becomes 08010000000, the same as its local form. With
    // ten digits or fewer, a leading 234 is left as it is.
    if (digits.startsWith(u"234"_s) && digits.size() > 10)
        digits = u"0"_s + digits.mid(3);
    return digits;
}

// Ends are counted from the entry's start. With at = 40, an id of 2 characters and a title of 3,
// the ends are 2 and 5, so the title is 3 characters from 42. The view points into m_text and must
// not be kept across a change to it.
QStringView PaletteSearch::part(const Entry &e, Part p) const
{
    const qsizetype from = e.at + (p == Id ? 0 : e.ends[p - 1]);
    return QStringView(m_text).mid(from, e.at + e.ends[p] - from);
}

void PaletteSearch::add(Kind kind, const QJsonArray &records, int source)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonObject r = records.at(i).toObject();
        // A skipped record still uses up its number, so the stored position stays its place in
        // what recordsIn() returned.
        if (r.isEmpty())
            continue;
        const Texts t = textsOf(kind, r);
        Entry e{kind, source, int(i), m_text.size(), {}};
        // In the order of Part, which part() uses to find them again. The haystack is lowered here
        // and the typed text in find(), which makes the search case-insensitive.
        const QString parts[Parts] = {text(r, "_id"), t.title, t.detail, (t.title + u'\n' + t.also).toLower(),
                                      kind == Kind::Student ? phoneDigits(t.phone) : QString()};
        for (int p = 0; p < Parts; ++p) {
            m_text += parts[p];
            e.ends[p] = int(m_text.size() - e.at);
        }
        m_entries.append(e);
    }
}

void PaletteSearch::rebuild(const OfflineCache *cache)
{
    // Without a cache the earlier index stays as it was.
    if (!cache)
        return;
    m_cache = cache;
    m_sources.clear();
    m_text.clear();
    m_entries.clear();
    const QStringList keys = cache->keys();
    for (const ListOf &list : lists()) {
        // The colon ends the path, so a key of a longer path that merely begins with "/student" is
        // not taken for this list.
        const QString prefix = list.path + u':';
        const qsizetype first = m_entries.size();
        for (const QString &key : keys) {
            if (!key.startsWith(prefix))
                continue;
            if (const auto cached = cache->getExact(key)) {
                m_sources.append(key);
                add(list.kind, recordsIn(cached->data, list.listKey), int(m_sources.size() - 1));
            }
        }
        // A record on more than one cached page (the prefetch's and a screen's) is listed once.
        QSet<QStringView> seen;
        // Kept entries move forward over dropped ones: ids a, b, a leave the first a and b.
        // Records without an id can't be compared and all stay. Only entries are removed, so the
        // offsets into m_text still hold. The set's views into m_text last just until the next
        // list is added.
        qsizetype kept = first;
        for (qsizetype i = first; i < m_entries.size(); ++i) {
            const QStringView id = part(m_entries.at(i), Id);
            if (!id.isEmpty() && seen.contains(id))
                continue;
            seen.insert(id);
            m_entries[kept++] = m_entries.at(i);
        }
        m_entries.resize(kept);
    }
    m_entries.squeeze();
    m_text.squeeze();
}

QJsonObject PaletteSearch::record(const Hit &hit) const
{
    if (!m_cache || hit.entry < 0 || hit.entry >= m_entries.size())
        return {};
    const Entry &e = m_entries.at(hit.entry);
    const ListOf &list = lists()[size_t(e.kind)];
    const auto sameId = [&](const QJsonValue &v) { return v.toObject().value("_id"_L1).toString() == hit.id; };
    // Where it was when the palette read the lists; else wherever the copy holds it now.
    if (const auto cached = m_cache->getExact(m_sources.at(e.source))) {
        const QJsonArray records = recordsIn(cached->data, list.listKey);
        // The cached answer may have changed since the rebuild, so the place counts only if the id
        // there still agrees.
        if (e.position < records.size() && sameId(records.at(e.position)))
            return records.at(e.position).toObject();
    }
    // A record without an id can be found by its place alone; searching for an empty id would
    // return some other record that lacks one.
    if (hit.id.isEmpty())
        return {};
    const QString prefix = list.path + u':';
    for (const QString &key : m_cache->keys()) {
        if (!key.startsWith(prefix))
            continue;
        if (const auto cached = m_cache->getExact(key))
            for (const QJsonValue &v : recordsIn(cached->data, list.listKey))
                if (sameId(v))
                    return v.toObject();
    }
    return {};
}

PaletteSearch::Found PaletteSearch::find(const QString &typed, int perKind) const
{
    Found found;
    const QString needle = typed.trimmed().toLower();
    if (needle.size() < 2)
        return found;
    // A typed number (digits, spaces, a leading +) is also looked for among the phone numbers.
    bool number = true;
    // A hyphen is accepted too, so a number typed in groups still counts as one.
    for (const QChar c : needle)
        number = number && (c.isDigit() || c == u' ' || c == u'+' || c == u'-');
    const QString digits = number ? phoneDigits(needle) : QString();
    std::array<QList<Hit>, 4> byKind;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        // The digits catch numbers written differently: "0801000" finds a stored "0801 000 0000".
        // Fewer than three digits are looked for in the haystack alone, as they would fit too many
        // phone numbers.
        const bool match = part(e, Haystack).contains(needle) ||
                           (digits.size() >= 3 && part(e, Digits).contains(digits));
        if (!match)
            continue;
        QList<Hit> &bucket = byKind[size_t(e.kind)];
        // The scan goes on after a kind is full to count the rest: eight matching students with
        // perKind 5 give five hits and add 3 to more. The hits copy their texts, so these outlive
        // a rebuild.
        if (bucket.size() < perKind)
            bucket.append({e.kind, part(e, Title).toString(), part(e, Detail).toString(), part(e, Id).toString(),
                           int(i)});
        else
            ++found.more;
    }
    for (const QList<Hit> &bucket : byKind)
        found.hits += bucket;
    return found;
}

} // namespace korvex
