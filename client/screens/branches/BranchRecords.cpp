/*
 * Turns the JSON of the branch list into Branch records and display texts, and the dialog's form
 * into request bodies. withQueued works on the raw JSON, before any parsing, so that the waiting
 * writes it lays over a page travel inside the same objects from which Branch::fromJson reads the
 * marks. Reading is lenient: a missing or wrongly typed value becomes an empty text, a default or
 * a dash instead of an error. The functions keep no state between calls apart from one constant
 * endpoint.
 */
#include "BranchRecords.h"

#include "kit/QueuedInList.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace korvex::branches {

namespace {
// A missing key, a null and a number all give an empty string, so callers test only for emptiness.
QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
} // namespace

Branch Branch::fromJson(const QJsonObject &o)
{
    Branch b;
    b.raw = o;
    b.id = textOf(o, "_id");
    b.branchName = textOf(o, "branchName");
    b.branchCode = textOf(o, "branchCode");
    b.address = textOf(o, "address");
    b.city = textOf(o, "city");
    b.state = textOf(o, "state");
    b.lga = textOf(o, "lga");
    b.phoneNumber = textOf(o, "phoneNumber");
    b.email = textOf(o, "email");
    b.description = textOf(o, "description");
    b.status = textOf(o, "status");
    b.isMainBranch = o.value(QLatin1String("isMainBranch")).toBool();
    b.waitingMark = queuedinlist::markOf(o);
    b.queuedCreate = queuedinlist::isQueuedCreate(o);
    const QJsonValue manager = o.value(QLatin1String("branchManager"));
    // A manager given as anything but an object, such as a bare id, leaves the name empty.
    // Trimming handles half a name: "Ada" with no last name gives "Ada ", then "Ada"; with both
    // missing only the space is left, which trims to nothing and becomes "Unassigned".
    if (manager.isObject()) {
        const QJsonObject m = manager.toObject();
        b.headName = (textOf(m, "firstName") + QLatin1Char(' ') + textOf(m, "lastName")).trimmed();
    }
    if (b.headName.isEmpty())
        b.headName = QStringLiteral("Unassigned");
    // Kept as JSON values so that a missing count stays distinct from 0: countText shows a dash
    // for the first and "0" for the second.
    b.studentCount = o.value(QLatin1String("studentCount"));
    b.staffCount = o.value(QLatin1String("staffCount"));
    return b;
}

QString Branch::addressLine() const
{
    QStringList parts;
    for (const QString &p : {address, city, state})
        if (!p.isEmpty())
            parts.append(p);
    return parts.isEmpty() ? QStringLiteral("No address on file") : parts.join(QStringLiteral(", "));
}

namespace {
const queuedinlist::Endpoint &branchEndpoint()
{
    static const queuedinlist::Endpoint endpoint(QStringLiteral("/branches"));
    return endpoint;
}
} // namespace

bool changesBranches(const QueuedMutation &entry)
{
    return queuedinlist::concerns(entry, branchEndpoint());
}

// Works in two passes. The first drops queued additions that don't belong here and notes which
// branch is being made main; the second sets the flags. One pass would not do, as the new main
// campus may come after branches already handled.
QJsonArray withQueued(const QJsonArray &page, const QList<QueuedMutation> &queue, bool firstPage, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    QList<QJsonObject> laid;
    QString madeMain;
    for (const QJsonValue &v : queuedinlist::overlay(page, queue, branchEndpoint())) {
        const QJsonObject branch = v.toObject();
        // Only queued additions are matched against the search here; other rows pass through
        // unfiltered. An empty search lets them all in, and pages after the first skip them, so an
        // addition is not repeated on every page.
        if (queuedinlist::isQueuedCreate(branch)) {
            bool found = needle.isEmpty();
            for (const char *key : {"branchName", "branchCode", "state", "address"})
                found = found || textOf(branch, key).toLower().contains(needle);
            if (!firstPage || !found)
                continue;
        }
        // A refused write must not move the flag. If several branches wait to be made main, the
        // last one in list order wins.
        for (const queuedinlist::Waiting &w : queuedinlist::waitingOf(branch))
            if (!w.refused() && w.action == QLatin1String("set-main"))
                madeMain = textOf(branch, "_id");
        laid.append(branch);
    }
    QJsonArray out;
    for (QJsonObject &branch : laid) {
        // With "b2" made main, "b1" gets false and "b2" true, whatever the page said. If no branch
        // on this page waits for that, the flags stay as they came.
        if (!madeMain.isEmpty())
            branch.insert(QStringLiteral("isMainBranch"), textOf(branch, "_id") == madeMain);
        out.append(branch);
    }
    return out;
}

BranchPage pageFrom(const QJsonValue &body)
{
    BranchPage page;
    const QJsonObject o = body.toObject();
    // Entries that are not objects are skipped. A body that is not an object gives an empty page
    // with total 0.
    for (const QJsonValue &v : o.value(QLatin1String("data")).toArray())
        if (v.isObject())
            page.branches.append(Branch::fromJson(v.toObject()));
    const QJsonValue total = o.value(QLatin1String("pagination")).toObject().value(QLatin1String("totalItems"));
    // A negative total such as -3 becomes 0. Without a numeric total, the branches read from this
    // page are counted, so 4 of them give 4.
    page.total = total.isDouble() ? std::max(0, total.toInt()) : int(page.branches.size());
    return page;
}

QString statusLabel(const QString &status)
{
    if (status == QLatin1String("active"))
        return QStringLiteral("Active");
    if (status == QLatin1String("pending_verification"))
        return QStringLiteral("Pending Verification");
    // Any other status, an empty one included, ends here. statusTone tests the same words, so a
    // new status has to be added to both.
    return QStringLiteral("Inactive");
}

QString statusTone(const QString &status)
{
    if (status == QLatin1String("active"))
        return QStringLiteral("good");
    if (status == QLatin1String("pending_verification"))
        return QStringLiteral("waiting");
    return QStringLiteral("neutral");
}

CampusCount countCampuses(const QList<Branch> &all)
{
    CampusCount count;
    for (const Branch &b : all)
        ++(b.isMainBranch ? count.main : count.satellites);
    return count;
}

QString campusSplit(const CampusCount &count)
{
    const QString satellites =
        count.satellites == 1 ? QStringLiteral("1 Satellite") : QStringLiteral("%1 Satellites").arg(count.satellites);
    // Without a main campus that part is dropped, while the satellites are named even at 0.
    if (count.main == 0)
        return satellites;
    const QString mains =
        count.main == 1 ? QStringLiteral("1 Main Campus") : QStringLiteral("%1 Main Campuses").arg(count.main);
    return mains + QStringLiteral(", ") + satellites;
}

QString showingText(int shown, int total)
{
    // The noun follows the total, not the number shown: 1 of 9 still reads "campuses".
    return QStringLiteral("Showing %1 of %2 %3")
        .arg(shown)
        .arg(total)
        .arg(total == 1 ? QStringLiteral("campus") : QStringLiteral("campuses"));
}

qint64 pageSum(const QList<Branch> &page, bool students)
{
    qint64 sum = 0;
    for (const Branch &b : page) {
        const QJsonValue v = students ? b.studentCount : b.staffCount;
        // Each count is rounded before it is added, so 2.5 and 2.5 give 3 + 3 = 6. A count sent as
        // text, like "12", adds nothing.
        if (v.isDouble() && std::isfinite(v.toDouble()))
            sum += qint64(std::llround(v.toDouble()));
    }
    return sum;
}

QString countText(const QJsonValue &count)
{
    if (!count.isDouble())
        return QStringLiteral("—");
    // Rounded to a whole number, so 12.6 shows as "13".
    return QString::number(qint64(std::llround(count.toDouble())));
}

QJsonObject newBranchBody(const BranchForm &f, const QString &schoolId)
{
    QJsonObject body{{QStringLiteral("branchName"), f.branchName.trimmed()}};
    // A blank code is left out altogether, so the service makes one. The other fields are sent
    // even when empty.
    if (!f.branchCode.trimmed().isEmpty())
        body.insert(QStringLiteral("branchCode"), f.branchCode.trimmed());
    body.insert(QStringLiteral("schoolId"), schoolId);
    body.insert(QStringLiteral("address"), f.address.trimmed());
    body.insert(QStringLiteral("city"), f.city.trimmed());
    body.insert(QStringLiteral("state"), f.state.trimmed());
    body.insert(QStringLiteral("lga"), f.lga.trimmed());
    body.insert(QStringLiteral("phoneNumber"), f.phoneNumber.trimmed());
    body.insert(QStringLiteral("email"), f.email.trimmed());
    // The form has no description field, so a new branch starts with an empty one.
    body.insert(QStringLiteral("description"), QString());
    return body;
}

// The form carries no description, so the caller passes it in; leaving it empty would send an
// empty description with the edit. Emptied fields are sent as empty strings, so clearing a phone
// number reaches the request. Code and school id are not part of an edit.
QJsonObject updateBody(const BranchForm &f, const QString &description)
{
    return QJsonObject{{QStringLiteral("branchName"), f.branchName.trimmed()},
                       {QStringLiteral("address"), f.address.trimmed()},
                       {QStringLiteral("city"), f.city.trimmed()},
                       {QStringLiteral("state"), f.state.trimmed()},
                       {QStringLiteral("lga"), f.lga.trimmed()},
                       {QStringLiteral("phoneNumber"), f.phoneNumber.trimmed()},
                       {QStringLiteral("email"), f.email.trimmed()},
                       {QStringLiteral("description"), description.trimmed()}};
}

} // namespace korvex::branches
