#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex {

// One entry of the navigation sidebar. An empty role list means everyone sees it.
struct NavItem {
    QString id;    // the tab it opens
    QString label; // also the title of the tab it opens
    QString icon;  // icon-set name
    QStringList roles;
};

namespace navigation {

// Every item, in sidebar order.
const QList<NavItem> &items();

// The roles a user counts as: the `staffType` lower-cased (empty when absent), then each entry of
// `permissions` lower-cased.
QStringList effectiveRoles(const QJsonValue &user);

// The items a user sees. Without a user (null or undefined) only the items without a role list.
// `isUniversalDirector` passes every role test.
QList<NavItem> visibleItems(const QJsonValue &user);

} // namespace navigation
} // namespace korvex
