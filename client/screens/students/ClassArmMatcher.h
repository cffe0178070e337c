#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace korvex {

// Finds the class arm a spreadsheet's class text means, ignoring case and white space: the first arm
// whose label matches, else the first whose code matches ("jss 1a" is JSS1 A; "JSS1" is the first
// JSS1 arm). The lookups are built once so that a long sheet costs one hash probe per row.
class ClassArmMatcher {
public:
    explicit ClassArmMatcher(const QJsonArray &arms = {});

    // Lower-cased with every white-space character removed.
    static QString normalise(const QString &text);

    std::optional<QJsonObject> match(const QString &classText) const;

private:
    QJsonArray m_arms;
    QHash<QString, qsizetype> m_byLabel;
    QHash<QString, qsizetype> m_byCode;
};

} // namespace korvex
