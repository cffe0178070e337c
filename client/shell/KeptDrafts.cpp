/*
 * Keeps unsaved work as JSON text in local storage and finds it again for a user. A Shelf writes
 * and takes back entries under one prefix, while of() reads the entries of the three known
 * prefixes without removing them and gives each its words and a tab to open. Both pick out a
 * user's entries by a key that starts with the user id and '|', so keys must be built that way.
 * What a Shelf without storage keeps, of() does not see.
 */
#include "KeptDrafts.h"

#include "data/LocalStorage.h"
#include "data/SessionStore.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace korvex::keptdrafts {

using namespace Qt::Literals::StringLiterals;

QString encode(const QString &words, const QString &tabId, const QJsonObject &tabParams, const QString &dataName,
               const QJsonValue &data)
{
    // All four share one object, so dataName must not be "words", "tab" or "params".
    const QJsonObject o{{u"words"_s, words}, {u"tab"_s, tabId}, {u"params"_s, tabParams}, {dataName, data}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonValue dataOf(const QString &text, const QString &dataName)
{
    // Text "[1,2]" comes back as that array. Text that does not parse ends as an undefined value,
    // not an error.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isArray())
        return doc.array();
    return doc.object().value(dataName);
}

QString count(qsizetype n, const QString &one, const QString &many)
{
    return n == 1 ? u"1 "_s + one : QString::number(n) + u' ' + many;
}

QString ownerOf(const SessionStore *session)
{
    if (!session || !session->state().user)
        return {};
    return session->state().user->value(u"_id"_s).toString();
}

namespace {

// Drafts kept for this run where there is no storage, under the shelf's prefix and the key.
QHash<QString, QJsonValue> &inMemory()
{
    // One map for all shelves, so a shelf built later with the same prefix finds what an earlier
    // one kept.
    static QHash<QString, QJsonValue> kept;
    return kept;
}

} // namespace

Shelf::Shelf(LocalStorage *storage, const QString &prefix, const QString &dataName)
    : m_storage(storage), m_prefix(prefix), m_dataName(dataName)
{
}

void Shelf::keep(const QString &key, const QString &words, const QString &tabId, const QJsonObject &tabParams,
                 const QJsonValue &data)
{
    if (m_storage)
        m_storage->setItem(m_prefix + key, encode(words, tabId, tabParams, m_dataName, data));
    else
        inMemory().insert(m_prefix + key, data);
}

std::optional<QJsonValue> Shelf::take(const QString &key)
{
    if (!m_storage) {
        // QHash::take() gives a default value for a missing key, so absence has to be told apart
        // first.
        if (!inMemory().contains(m_prefix + key))
            return std::nullopt;
        return inMemory().take(m_prefix + key);
    }
    const std::optional<QString> text = m_storage->getItem(m_prefix + key);
    if (!text)
        return std::nullopt;
    // Removed before it is decoded, so an unreadable draft goes too and the caller gets an
    // undefined value, not nullopt.
    m_storage->removeItem(m_prefix + key);
    return dataOf(*text, m_dataName);
}

void Shelf::drop(const QString &key)
{
    if (m_storage)
        m_storage->removeItem(m_prefix + key);
    else
        inMemory().remove(m_prefix + key);
}

QStringList Shelf::keysOf(const QString &userId) const
{
    // The closing '|' keeps user "u1" from matching the keys of "u12". Only the shelf's prefix is
    // cut off below, so the keys returned fit take() and drop().
    const QString mine = m_prefix + userId + u'|';
    QStringList out;
    if (m_storage) {
        for (const QString &k : m_storage->keysWithPrefix(mine))
            out.append(k.mid(m_prefix.size()));
    } else {
        for (auto it = inMemory().cbegin(); it != inMemory().cend(); ++it)
            if (it.key().startsWith(mine))
                out.append(it.key().mid(m_prefix.size()));
    }
    return out;
}

namespace {

struct Kind {
    const QString &prefix;
    QString tabId;
    QString dataName;
    // The words of a draft kept before drafts carried them, from its key and its data.
    QString (*fallback)(const QString &key, const QJsonArray &data);
};

QString registerWords(const QString &key, const QJsonArray &data)
{
    // The third part of the key is the day: "u1|c1|2027-01-01" reads "Fri 1 Jan 2027". Without a
    // valid date that place stays empty.
    const QDate day = QDate::fromString(key.section(u'|', 2, 2), Qt::ISODate);
    return u"Attendance register · %1 · %2 not saved"_s.arg(day.toString(u"ddd d MMM yyyy"_s),
                                                            count(data.size(), u"mark"_s, u"marks"_s));
}

QString timetableWords(const QString &, const QJsonArray &data)
{
    return u"Timetable · %1 · changes not saved"_s.arg(count(data.size(), u"period"_s, u"periods"_s));
}

QString sheetWords(const QString &, const QJsonArray &)
{
    return u"Score sheet · marks not saved"_s;
}

// The order here is the order of the list. tabId serves only drafts that name no tab themselves.
const Kind kKinds[] = {
    {kAttendancePrefix, u"attendance"_s, u"rows"_s, registerWords},
    {kTimetablePrefix, u"timetable"_s, u"periods"_s, timetableWords},
    {kScoreSheetPrefix, u"results"_s, u"rows"_s, sheetWords},
};

} // namespace

QList<KeptDraft> of(const LocalStorage *storage, const QString &userId)
{
    QList<KeptDraft> out;
    if (!storage || userId.isEmpty())
        return out;
    for (const Kind &kind : kKinds) {
        QStringList keys = storage->keysWithPrefix(kind.prefix + userId + u'|');
        // Sorted, so the list does not depend on the order storage hands keys out.
        keys.sort();
        for (const QString &storageKey : keys) {
            const std::optional<QString> text = storage->getItem(storageKey);
            if (!text)
                continue;
            KeptDraft d;
            d.storageKey = storageKey;
            d.key = storageKey.mid(kind.prefix.size());
            d.tabId = kind.tabId;
            // A bare array gives an empty object here, so words and tab fall back to the kind's
            // and params stay empty.
            const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
            const QJsonObject o = doc.object();
            d.words = o.value(u"words"_s).toString();
            if (d.words.isEmpty())
                d.words = kind.fallback(d.key, dataOf(*text, kind.dataName).toArray());
            if (const QString tab = o.value(u"tab"_s).toString(); !tab.isEmpty())
                d.tabId = tab;
            d.tabParams = o.value(u"params"_s).toObject();
            out.append(d);
        }
    }
    return out;
}

void drop(LocalStorage *storage, const KeptDraft &draft)
{
    if (storage)
        storage->removeItem(draft.storageKey);
}

} // namespace korvex::keptdrafts
