#include "AttendanceDrafts.h"

#include "data/LocalStorage.h"
#include "shell/KeptDrafts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvex::attendance {

namespace {

const QString &kPrefix = keptdrafts::kAttendancePrefix;

// Kept for this run when there is no storage.
QHash<QString, QList<RegisterRow>> &memory()
{
    static QHash<QString, QList<RegisterRow>> rows;
    return rows;
}

QJsonArray encode(const QList<RegisterRow> &rows)
{
    QJsonArray out;
    for (const RegisterRow &r : rows) {
        if (!r.status.isEmpty())
            out.append(QJsonObject{{QStringLiteral("studentId"), r.studentId}, {QStringLiteral("status"), r.status}});
    }
    return out;
}

QList<RegisterRow> decode(const QString &text)
{
    QList<RegisterRow> out;
    for (const QJsonValue &v : keptdrafts::dataOf(text, QStringLiteral("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        out.append(
            {o.value(QStringLiteral("studentId")).toString(), {}, {}, o.value(QStringLiteral("status")).toString()});
    }
    return out;
}

} // namespace

Drafts::Drafts(LocalStorage *storage) : m_storage(storage)
{
}

QString Drafts::keyOf(const QString &userId, const QString &armId, const QString &date)
{
    return userId + u'|' + armId + u'|' + date;
}

QString Drafts::armOf(const QString &key)
{
    return key.section(u'|', 1, 1);
}

QString Drafts::dateOf(const QString &key)
{
    return key.section(u'|', 2, 2);
}

void Drafts::keep(const QString &key, const QList<RegisterRow> &rows, const QString &armName)
{
    if (m_storage) {
        const QJsonArray marks = encode(rows);
        const QDate day = QDate::fromString(dateOf(key), Qt::ISODate);
        QStringList words{QStringLiteral("Attendance register")};
        if (!armName.isEmpty())
            words.append(armName);
        words.append(day.toString(QStringLiteral("ddd d MMM yyyy")));
        words.append(keptdrafts::count(marks.size(), QStringLiteral("mark"), QStringLiteral("marks")) +
                     QStringLiteral(" not saved"));
        m_storage->setItem(
            kPrefix + key,
            keptdrafts::encode(words.join(QStringLiteral(" · ")), QStringLiteral("attendance"),
                               {{QStringLiteral("classId"), armOf(key)}, {QStringLiteral("date"), dateOf(key)}},
                               QStringLiteral("rows"), marks));
    } else
        memory().insert(key, rows);
}

std::optional<QList<RegisterRow>> Drafts::take(const QString &key)
{
    if (!m_storage) {
        if (!memory().contains(key))
            return std::nullopt;
        return memory().take(key);
    }
    const std::optional<QString> text = m_storage->getItem(kPrefix + key);
    if (!text)
        return std::nullopt;
    m_storage->removeItem(kPrefix + key);
    return decode(*text);
}

void Drafts::drop(const QString &key)
{
    if (m_storage)
        m_storage->removeItem(kPrefix + key);
    else
        memory().remove(key);
}

QStringList Drafts::keysOf(const QString &userId) const
{
    const QString mine = userId + u'|';
    QStringList out;
    if (m_storage) {
        for (const QString &k : m_storage->keysWithPrefix(kPrefix + mine))
            out.append(k.mid(kPrefix.size()));
    } else {
        for (auto it = memory().cbegin(); it != memory().cend(); ++it)
            if (it.key().startsWith(mine))
                out.append(it.key());
    }
    return out;
}

int restoreMarks(QList<RegisterRow> &rows, const QList<RegisterRow> &kept)
{
    QHash<QString, QString> marks;
    for (const RegisterRow &row : kept) {
        if (!row.status.isEmpty())
            marks.insert(row.studentId, row.status);
    }
    int restored = 0;
    for (RegisterRow &row : rows) {
        const auto it = marks.constFind(row.studentId);
        if (it != marks.constEnd() && row.status != *it) {
            row.status = *it;
            ++restored;
        }
    }
    return restored;
}

} // namespace korvex::attendance
