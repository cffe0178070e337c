#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>

namespace korvex::sandbox {

// The school's records as JSON documents in one SQLite file, one row per record, keyed by collection
// and `_id`. Every collection is also held in memory in insertion order, so that list reads cost no
// parsing; each write goes to the file before it is visible in memory.
class DocumentStore {
public:
    using Predicate = std::function<bool(const QJsonObject &)>;

    DocumentStore() = default;
    ~DocumentStore();
    DocumentStore(const DocumentStore &) = delete;
    DocumentStore &operator=(const DocumentStore &) = delete;

    bool open(const QString &file, QString *error);
    QSqlDatabase database() const;

    QString newId(); // 24 hex digits, unique in this store
    // Inserts `doc` (an `_id` is assigned when missing, `createdAt`/`updatedAt` are stamped) and returns it.
    QJsonObject insert(const QString &collection, QJsonObject doc);
    bool update(const QString &collection, const QJsonObject &doc); // replaces the record with the same _id
    bool remove(const QString &collection, const QString &id);

    QJsonObject get(const QString &collection, const QString &id) const; // empty when absent
    bool contains(const QString &collection, const QString &id) const;
    QList<QJsonObject> all(const QString &collection) const;
    QList<QJsonObject> find(const QString &collection, const Predicate &pred) const;
    QJsonObject findOne(const QString &collection, const Predicate &pred) const;
    int count(const QString &collection, const Predicate &pred = {}) const;

    // Groups many writes into one file transaction (the seed, bulk admission).
    bool begin();
    bool commit();

    // Small named values the service keeps besides records (counters, the seed marker).
    QString meta(const QString &key) const;
    void setMeta(const QString &key, const QString &value);

    static QString nowIso();

private:
    struct Collection {
        std::map<qint64, QString> order; // insertion sequence -> id
        QHash<QString, std::pair<qint64, QJsonObject>> byId;
    };

    bool writeRow(const QString &collection, const QString &id, qint64 seq, const QJsonObject &doc);
    void load();

    QString m_connection;
    QHash<QString, Collection> m_collections;
    qint64 m_seq = 0;
    quint64 m_idCounter = 0;
    int m_txDepth = 0;
};

} // namespace korvex::sandbox
