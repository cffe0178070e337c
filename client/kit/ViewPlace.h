#pragma once

#include <QPointer>
#include <QVariant>

class QAbstractItemView;

namespace korvex {

// Where a person is in a table or list: the current row (by a key the rows keep across a reload,
// not by its position), the selected rows and both scroll positions. Taken before a screen reads
// its list again and put back after, so a quiet reload does not throw the user to the top.
class ViewPlace {
public:
    ViewPlace() = default;
    // keyColumn/keyRole: where each row keeps what identifies it (its record id, or its name).
    explicit ViewPlace(QAbstractItemView *view, int keyColumn = 0, int keyRole = Qt::DisplayRole);
    void restore() const;

private:
    QPointer<QAbstractItemView> m_view;
    int m_column = 0;
    int m_role = Qt::DisplayRole;
    QVariant m_current;
    QVariantList m_selected;
    int m_vertical = 0;
    int m_horizontal = 0;
};

} // namespace korvex
