/*
 * Keeps parsed bodies in a list ordered by last use, with a hash from key to list node, so
 * finding, refreshing and evicting need no scan. Every change keeps m_bytes equal to the sum of
 * the weights in the list.
 */
#include "OfflineCacheBodies.h"

namespace korvex {

const QJsonValue *OfflineCacheBodies::find(const QString &key)
{
    const auto it = m_at.constFind(key);
    if (it == m_at.constEnd())
        return nullptr;
    // Moves the node without copying it, and the iterator stored in m_at stays valid.
    m_order.splice(m_order.begin(), m_order, *it);
    return &m_order.front().value;
}

void OfflineCacheBodies::insert(const QString &key, const QJsonValue &value, qsizetype bytes)
{
    // Done before the weight check, so a body too heavy to keep still displaces the old one.
    remove(key);
    if (bytes > m_budget)
        return;
    m_order.push_front(Node{key, value, bytes});
    m_at.insert(key, m_order.begin());
    m_bytes += bytes;
    trim();
}

void OfflineCacheBodies::remove(const QString &key)
{
    const auto it = m_at.find(key);
    if (it == m_at.end())
        return;
    m_bytes -= (*it)->bytes;
    m_order.erase(*it);
    m_at.erase(it);
}

void OfflineCacheBodies::clear()
{
    m_order.clear();
    m_at.clear();
    m_bytes = 0;
}

void OfflineCacheBodies::setBudget(qsizetype bytes)
{
    m_budget = bytes;
    trim();
}

void OfflineCacheBodies::trim()
{
    while (m_bytes > m_budget && !m_order.empty()) {
        m_bytes -= m_order.back().bytes;
        m_at.remove(m_order.back().key);
        m_order.pop_back();
    }
}

} // namespace korvex
