#pragma once

#include "data/MutationDescriptor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex::queuedstudents {

// What the directory says of a student whose enrolment still waits on this computer: the service
// has not given them an id yet, so nothing can be written to them.
inline const QString kWaitingToBeAdded = QStringLiteral(
    "This student is still waiting to sync. Their record can be changed once the school service has it.");

// Whether a queued write concerns the directory (an enrolment, an edit, a status switch).
bool concerns(const QueuedMutation &entry);

// The directory with this computer's waiting writes laid over it, each student shown in the shape
// the service lists them in: an enrolment or an edit sends its class arm by id and its guardian as
// separate fields, and the row reads the arm (named through `arms`, the flattened class list) and the
// guardian as objects. A new enrolment is active, as the service files it.
QJsonArray overlay(const QJsonArray &students, const QList<QueuedMutation> &queue, const QJsonArray &arms);

// How many students the queue's enrolments and imports will add that the service does not hold
// yet (refused ones are not counted: the service will not add them).
int waitingToBeAdded(const QList<QueuedMutation> &queue);

// "319 Total", or "319 Total · 2 waiting to be added" while enrolments wait on this computer.
QString totalText(int total, int adding);

} // namespace korvex::queuedstudents
