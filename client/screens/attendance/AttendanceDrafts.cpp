#include "AttendanceDrafts.h"

namespace korvex::attendance {

Drafts &Drafts::instance()
{
    static Drafts drafts;
    return drafts;
}

QString Drafts::keyOf(const QString &userId, const QString &armId, const QString &date)
{
    return userId + u'|' + armId + u'|' + date;
}

std::optional<QList<RegisterRow>> Drafts::take(const QString &key)
{
    if (!m_rows.contains(key))
        return std::nullopt;
    return m_rows.take(key);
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
