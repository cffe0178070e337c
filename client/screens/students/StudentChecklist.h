#pragma once

#include <QJsonArray>
#include <QStringList>

#include <functional>

class QJsonObject;
class QListWidget;
class QListWidgetItem;

namespace korvex {

struct MutationDescriptor;

namespace studentchecklist {

// Fills `list` with one tickable row per student of the arm `armId` ("<short name>   ·   <registration
// number>", followed by the status when the list holds every status and the student is not active), in
// the students' order; `ticked` says which ids start ticked. Nothing is listed without an arm.
void fill(QListWidget *list, const QJsonArray &students, const QString &armId, bool activeOnly,
          const std::function<bool(const QString &)> &ticked);
// The ids of the ticked rows, in list order.
QStringList tickedIds(const QListWidget *list);
void setTicked(QListWidget *list, const QString &studentId, bool ticked);
// The id of the student a row stands for.
QString idOf(const QListWidgetItem *item);
// The student of a row is active.
bool isActive(const QListWidgetItem *item);

// A batch write over students, sent as a POST to `path`.
MutationDescriptor batchUpdate(const QString &path, const QJsonObject &payload);

} // namespace studentchecklist
} // namespace korvex
