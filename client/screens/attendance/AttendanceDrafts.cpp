#include "AttendanceDrafts.h"

#include "data/LocalStorage.h"
#include "shell/KeptDrafts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvex::attendance {

namespace {

const QString kDataName = QStringLiteral("rows");

keptdrafts::Shelf shelf(LocalStorage *storage)
{
    return keptdrafts::Shelf(storage, keptdrafts::kAttendancePrefix, kDataName);
}

// Only the marks made: a row without one has nothing to restore.
QJsonArray encode(const QList<RegisterRow> &rows)
{
    QJsonArray out;
    for (const RegisterRow &r : rows) {
        if (!r.status.isEmpty())
            out.append(QJsonObject{{QStringLiteral("studentId"), r.studentId}, {QStringLiteral("status"), r.status}});
    }
    return out;
}

QList<RegisterRow> decode(const QJsonValue &marks)
{
    QList<RegisterRow> out;
    for (const QJsonValue &v : marks.toArray()) {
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
    const QJsonArray marks = encode(rows);
    const QDate day = QDate::fromString(dateOf(key), Qt::ISODate);
    QStringList words{QStringLiteral("Attendance register")};
    if (!armName.isEmpty())
        words.append(armName);
    words.append(day.toString(QStringLiteral("ddd d MMM yyyy")));
    words.append(keptdrafts::count(marks.size(), QStringLiteral("mark"), QStringLiteral("marks")) +
                 QStringLiteral(" not saved"));
    shelf(m_storage).keep(key, words.join(QStringLiteral(" · ")), QStringLiteral("attendance"),
                          {{QStringLiteral("classId"), armOf(key)}, {QStringLiteral("date"), dateOf(key)}}, marks);
}

std::optional<QList<RegisterRow>> Drafts::take(const QString &key)
{
    const std::optional<QJsonValue> marks = shelf(m_storage).take(key);
    if (!marks)
        return std::nullopt;
    return decode(*marks);
}

void Drafts::drop(const QString &key)
{
    shelf(m_storage).drop(key);
}

QStringList Drafts::keysOf(const QString &userId) const
{
    return shelf(m_storage).keysOf(userId);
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
