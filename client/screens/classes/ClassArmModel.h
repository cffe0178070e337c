#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex {

// The loaded class arms, filtered by the search text and the section and cut into pages, in the
// service's order. Rows are the arms of the current page.
class ClassArmModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ArmRole = Qt::UserRole + 1 };
    static constexpr int kDefaultPageSize = 9;
    static inline const QString kAllSections = QStringLiteral("ALL");

    explicit ClassArmModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setArms(QList<QJsonObject> arms);
    // Both return to page 1, since the matches change.
    void setSearch(const QString &search);
    void setSectionFilter(const QString &filter);
    void setPage(int page);
    void setPageSize(int size); // returns to page 1

    const QList<QJsonObject> &arms() const { return m_arms; }
    QJsonObject armAt(int row) const;
    const QString &search() const { return m_search; }
    const QString &sectionFilter() const { return m_sectionFilter; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    int matchCount() const { return int(m_matches.size()); }
    // Where the arm stands among those the search and section match, over all pages; -1 when it is
    // not one of them.
    int matchIndexOf(const QString &id) const;

private:
    void refilter();

    QList<QJsonObject> m_arms;
    QList<int> m_matches; // indexes into m_arms
    QString m_search;
    QString m_sectionFilter = kAllSections;
    int m_page = 1;
    int m_pageSize = kDefaultPageSize;
};

} // namespace korvex
