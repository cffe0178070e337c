/*
 * Keeps unsaved marks per user and sheet, either as text in the local storage or, when the caller
 * passes none, in a map that lives as long as the process. Parking writes a draft and taking hands
 * it back and removes it, so a draft is delivered once and has to be parked again if it is still
 * unsaved. All calls for one sheet must agree on whether a storage is passed, because the two
 * places are not searched together.
 */
#include "ScoreSheetDrafts.h"

#include "data/LocalStorage.h"
#include "shell/KeptDrafts.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

QString keyOf(const QString &userId, const QString &subjectClassId)
{
    return userId + QLatin1Char('|') + subjectClassId;
}

// Only the student id and the marks are written. Name and registration number come back empty from
// decode, so the caller has to match the rows to its sheet by studentId.
QJsonArray encode(const QList<ScoreSheetRow> &rows)
{
    QJsonArray out;
    // A blank mark is left out, so that it comes back blank.
    for (const ScoreSheetRow &r : rows) {
        QJsonObject o{{u"studentId"_s, r.studentId}};
        for (const auto &[key, value] : {std::pair{u"ca1"_s, r.ca1}, std::pair{u"ca2"_s, r.ca2},
                                         std::pair{u"ca3"_s, r.ca3}, std::pair{u"exam"_s, r.exam}}) {
            if (value)
                o.insert(key, *value);
        }
        out.append(o);
    }
    return out;
}

QList<ScoreSheetRow> decode(const QJsonArray &array)
{
    QList<ScoreSheetRow> out;
    for (const QJsonValue &v : array) {
        // An element that is not an object becomes an empty one here, has no studentId and is
        // dropped below.
        const QJsonObject o = v.toObject();
        ScoreSheetRow r;
        r.studentId = o.value(u"studentId"_s).toString();
        // Tells blank from zero: a missing key or a value that is not a number gives no mark,
        // while a stored 0 comes back as 0.
        const auto mark = [&o](const QString &key) {
            const QJsonValue v = o.value(key);
            return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
        };
        r.ca1 = mark(u"ca1"_s);
        r.ca2 = mark(u"ca2"_s);
        r.ca3 = mark(u"ca3"_s);
        r.exam = mark(u"exam"_s);
        if (!r.studentId.isEmpty())
            out.append(r);
    }
    return out;
}

// How many students' marks differ from the sheet as loaded (every student's when it is not known).
qsizetype changedStudents(const QList<ScoreSheetRow> &rows, const QList<ScoreSheetRow> &loaded)
{
    QHash<QString, ScoreSheetRow> before;
    for (const ScoreSheetRow &r : loaded)
        before.insert(r.studentId, r);
    qsizetype n = 0;
    for (const ScoreSheetRow &r : rows) {
        const auto it = before.constFind(r.studentId);
        // Optionals are compared, so clearing a stored 0 counts as a change. A student whose CA 1
        // and exam both differ still counts once.
        if (it == before.constEnd() || it->ca1 != r.ca1 || it->ca2 != r.ca2 || it->ca3 != r.ca3 || it->exam != r.exam)
            ++n;
    }
    return n;
}

} // namespace

ScoreSheetDrafts &ScoreSheetDrafts::instance()
{
    static ScoreSheetDrafts drafts;
    return drafts;
}

void ScoreSheetDrafts::park(LocalStorage *storage, const QString &userId, const QString &subjectClassId,
                            QList<ScoreSheetRow> rows, const QString &words, const QList<ScoreSheetRow> &loaded)
{
    const QString key = keyOf(userId, subjectClassId);
    // The map holds the rows alone; the descriptive line below is made only for a draft that goes
    // to the storage.
    if (!storage) {
        m_drafts.insert(key, std::move(rows));
        return;
    }
    QStringList line{u"Score sheet"_s};
    if (!words.isEmpty())
        line.append(words);
    // With the words "Mathematics · JSS1 B" the line starts "Score sheet · Mathematics · JSS1 B ·
    // marks of", followed by the number of changed students.
    line.append(
        u"marks of %1 not saved"_s.arg(keptdrafts::count(changedStudents(rows, loaded), u"student"_s, u"students"_s)));
    storage->setItem(keptdrafts::kScoreSheetPrefix + key,
                     keptdrafts::encode(line.join(u" · "_s), u"results"_s, {{u"subjectClassId"_s, subjectClassId}},
                                        u"rows"_s, encode(rows)));
}

std::optional<QList<ScoreSheetRow>> ScoreSheetDrafts::take(LocalStorage *storage, const QString &userId,
                                                           const QString &subjectClassId)
{
    const QString key = keyOf(userId, subjectClassId);
    if (!storage) {
        if (!m_drafts.contains(key))
            return std::nullopt;
        return m_drafts.take(key);
    }
    const std::optional<QString> text = storage->getItem(keptdrafts::kScoreSheetPrefix + key);
    // No value means that no draft was kept, which differs from a kept draft with an empty list.
    if (!text)
        return std::nullopt;
    // Removed before decoding, so the draft is gone from the storage even if no row can be read
    // from it.
    storage->removeItem(keptdrafts::kScoreSheetPrefix + key);
    return decode(keptdrafts::dataOf(*text, u"rows"_s).toArray());
}

// Looks in the same place as take would, but leaves the draft there.
bool ScoreSheetDrafts::has(const LocalStorage *storage, const QString &userId, const QString &subjectClassId) const
{
    const QString key = keyOf(userId, subjectClassId);
    return storage ? storage->getItem(keptdrafts::kScoreSheetPrefix + key).has_value() : m_drafts.contains(key);
}

void ScoreSheetDrafts::clear(LocalStorage *storage)
{
    // Drafts of all users go, not only those of the signed-in one: the map is emptied whole, and
    // the stored keys are found by the prefix, which stands before the user id.
    m_drafts.clear();
    if (storage)
        for (const QString &k : storage->keysWithPrefix(keptdrafts::kScoreSheetPrefix))
            storage->removeItem(k);
}

} // namespace korvex
