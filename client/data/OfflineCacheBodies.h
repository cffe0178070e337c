#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <list>

namespace korvex {

// The offline cache's recently read bodies, parsed, most recent first, each with the weight its
// owner gave it; when the total passes the budget the least recently used go. A body heavier than
// the whole budget is not kept.
class OfflineCacheBodies {
public:
    explicit OfflineCacheBodies(qsizetype budget) : m_budget(budget) {}

    // The body under key, now the most recently used; null when it is not here.
    const QJsonValue *find(const QString &key);
    bool contains(const QString &key) const { return m_at.contains(key); }
    void insert(const QString &key, const QJsonValue &value, qsizetype bytes);
    void remove(const QString &key);
    void clear();
    void setBudget(qsizetype bytes);
    qsizetype bytes() const { return m_bytes; }

private:
    struct Node {
        QString key;
        QJsonValue value;
        qsizetype bytes;
    };
    void trim();

    qsizetype m_budget;
    qsizetype m_bytes = 0;
    std::list<Node> m_order;
    QHash<QString, std::list<Node>::iterator> m_at;
};

} // namespace korvex
