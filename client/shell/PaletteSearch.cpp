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

QString joined(const QStringList &parts, const QString &separator = u" "_s)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept.append(p);
    return kept.join(separator);
}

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
        if (inner.isArray() && listKey == u"classes"_s)
            for (const QJsonValue &c : inner.toArray())
                out.append(c);
        else
            out.append(v);
    }
    return out;
}

PaletteSearch::Hit hitFor(PaletteSearch::Kind kind, const QJsonObject &r)
{
    switch (kind) {
    case PaletteSearch::Kind::Student:
        return {kind, joined({text(r, "firstName"), text(r, "middleName"), text(r, "lastName")}),
                joined({text(r, "registrationNumber"), armLabel(r.value("class"_L1)),
                        text(r.value("nextOfKin"_L1).toObject(), "phoneNumber")},
                       u" · "_s),
                r};
    case PaletteSearch::Kind::Staff:
        return {kind, joined({text(r, "firstName"), text(r, "otherName"), text(r, "surname")}),
                joined({text(r, "staffType"), text(r, "email")}, u" · "_s), r};
    case PaletteSearch::Kind::Class: {
        const QJsonValue section = r.value("section"_L1);
        return {kind, armLabel(r), section.isObject() ? text(section.toObject(), "sectionName") : QString(), r};
    }
    case PaletteSearch::Kind::Subject:
        return {kind, text(r, "subjectName"), text(r, "subjectCode"), r};
    }
    return {kind, {}, {}, r};
}

} // namespace

QString PaletteSearch::phoneDigits(const QString &phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits.append(c);
    if (digits.startsWith(u"234"_s) && digits.size() > 10)
        digits = u"0"_s + digits.mid(3);
    return digits;
}

void PaletteSearch::setRecords(Kind kind, const QJsonArray &records)
{
    QList<Entry> kept;
    QList<Hit> keptRecords;
    for (const Entry &e : std::as_const(m_entries))
        if (e.kind != kind) {
            kept.append({e.kind, e.haystack, e.digits, int(keptRecords.size())});
            keptRecords.append(m_records.at(e.record));
        }
    QSet<QString> seen;
    for (const QJsonValue &v : records) {
        const QJsonObject r = v.toObject();
        const QString id = text(r, "_id");
        if (r.isEmpty() || (!id.isEmpty() && seen.contains(id)))
            continue;
        seen.insert(id);
        const Hit hit = hitFor(kind, r);
        QString haystack = hit.title;
        QString digits;
        if (kind == Kind::Student) {
            haystack += u'\n' + text(r, "registrationNumber");
            const QString phone = text(r.value("nextOfKin"_L1).toObject(), "phoneNumber");
            digits = phoneDigits(phone);
            haystack += u'\n' + phone;
        } else if (kind == Kind::Staff) {
            haystack += u'\n' + text(r, "email");
        } else if (kind == Kind::Subject) {
            haystack += u'\n' + text(r, "subjectCode");
        } else {
            haystack += u'\n' + text(r, "code") + text(r, "subclass");
        }
        kept.append({kind, haystack.toLower(), digits, int(keptRecords.size())});
        keptRecords.append(hit);
    }
    m_entries = std::move(kept);
    m_records = std::move(keptRecords);
}

void PaletteSearch::rebuild(const OfflineCache *cache)
{
    if (!cache)
        return;
    // Every cached page of each list: the prefetch's request, the screens' own, later pages.
    const std::array<std::tuple<Kind, QString, QString>, 4> lists = {{{Kind::Student, u"/student"_s, u"students"_s},
                                                                      {Kind::Staff, u"/staff"_s, u"staffMembers"_s},
                                                                      {Kind::Class, u"/class"_s, u"classes"_s},
                                                                      {Kind::Subject, u"/subject"_s, u"data"_s}}};
    const QStringList keys = cache->keys();
    for (const auto &[kind, path, listKey] : lists) {
        QJsonArray records;
        const QString prefix = path + u':';
        for (const QString &key : keys) {
            if (!key.startsWith(prefix))
                continue;
            if (const auto cached = cache->getExact(key))
                for (const QJsonValue &v : recordsIn(cached->data, listKey))
                    records.append(v);
        }
        setRecords(kind, records);
    }
}

PaletteSearch::Found PaletteSearch::find(const QString &typed, int perKind) const
{
    Found found;
    const QString needle = typed.trimmed().toLower();
    if (needle.size() < 2)
        return found;
    // A typed number (digits, spaces, a leading +) is also looked for among the phone numbers.
    bool number = true;
    for (const QChar c : needle)
        number = number && (c.isDigit() || c == u' ' || c == u'+' || c == u'-');
    const QString digits = number ? phoneDigits(needle) : QString();
    std::array<QList<Hit>, 4> byKind;
    for (const Entry &e : m_entries) {
        const bool match =
            e.haystack.contains(needle) || (digits.size() >= 3 && !e.digits.isEmpty() && e.digits.contains(digits));
        if (!match)
            continue;
        QList<Hit> &bucket = byKind[size_t(e.kind)];
        if (bucket.size() < perKind)
            bucket.append(m_records.at(e.record));
        else
            ++found.more;
    }
    for (const QList<Hit> &bucket : byKind)
        found.hits += bucket;
    return found;
}

} // namespace korvex
