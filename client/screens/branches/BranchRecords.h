#pragma once

#include "data/MutationDescriptor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace korvex::branches {

// One campus, as GET /branches lists it.
struct Branch {
    QString id;
    QString branchName;
    QString branchCode;
    QString address, city, state, lga;
    QString phoneNumber, email;
    QString description;
    QString status;
    bool isMainBranch = false;
    QString headName;        // "Unassigned" unless the manager is a person with a name
    QJsonValue studentCount; // shown as "—" when missing
    QJsonValue staffCount;
    QJsonObject raw;
    // "Waiting to sync", "Refused: <reason>": a write of this computer waits for the branch.
    QString waitingMark{};
    bool queuedCreate = false; // added on this computer, not yet made by the service

    static Branch fromJson(const QJsonObject &o);
    // Address, city and state, empty ones dropped, joined with ", "; else "No address on file".
    QString addressLine() const;
};

struct BranchPage {
    QList<Branch> branches;
    int total = 0; // pagination.totalItems, else the number of branches on the page
};
BranchPage pageFrom(const QJsonValue &body);

// "Active", "Pending Verification" or "Inactive", and the badge tone ("good", "waiting", "neutral").
QString statusLabel(const QString &status);
QString statusTone(const QString &status);

// The school's campuses, counted over all of its branches (never one page or one search).
struct CampusCount {
    int main = 0;
    int satellites = 0;
    int total() const { return main + satellites; }
};
CampusCount countCampuses(const QList<Branch> &all);
// The line under "Operating Campuses": "1 Main Campus, 6 Satellites", "1 Satellite", "0 Satellites".
QString campusSplit(const CampusCount &count);
// "Showing 4 of 9 campuses", "Showing 1 of 1 campus".
QString showingText(int shown, int total);
// Sums of a count over the page; what is not a number counts as 0.
qint64 pageSum(const QList<Branch> &page, bool students);
// A count as the card shows it.
QString countText(const QJsonValue &count);

// Whether a write kept on this computer changes the branch cards.
bool changesBranches(const QueuedMutation &entry);
// A page of branches (the `data` of GET /branches) with the queue's waiting writes laid over it,
// each such branch marked: edits, deletions, and a branch made main (which the others then are
// not). Branches waiting to be added come first on the first page, where the search (matched
// here as the service matches names, codes, states and addresses) lets them.
QJsonArray withQueued(const QJsonArray &page, const QList<QueuedMutation> &queue, bool firstPage,
                      const QString &search);

// The bodies of POST /branches and PUT /branches/<_id>.
struct BranchForm {
    QString branchName, branchCode, state, address, city, lga, phoneNumber, email;
};
QJsonObject newBranchBody(const BranchForm &form, const QString &schoolId);
QJsonObject updateBody(const BranchForm &form, const QString &description);

} // namespace korvex::branches
