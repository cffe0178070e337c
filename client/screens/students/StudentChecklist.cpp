/*
 * Turns student records into tickable rows and reads the ticks back as ids. Each row carries its
 * student's id and status in item data, so callers work from the list alone and never parse the
 * displayed text. The ids picked here can go into the payload of the write that batchUpdate
 * describes.
 */
#include "StudentChecklist.h"

#include "screens/academic-common/StudentFields.h"

#include "data/MutationDescriptor.h"

#include <QJsonObject>
#include <QListWidget>

namespace korvex::studentchecklist {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kStatusRole = Qt::UserRole + 2;
} // namespace

void fill(QListWidget *list, const QJsonArray &students, const QString &armId, bool activeOnly,
          const std::function<bool(const QString &)> &ticked)
{
    // Cleared before the arm is checked, so choosing no arm also removes the previous arm's rows.
    list->clear();
    if (armId.isEmpty())
        return;
    for (const QJsonValue &v : students) {
        const QJsonObject s = v.toObject();
        if (studentfields::classId(s) != armId)
            continue;
        if (activeOnly && studentfields::text(s, u"status"_s) != u"active"_s)
            continue;
        const QString id = studentfields::text(s, u"_id"_s);
        const QString status = studentfields::text(s, u"status"_s);
        QString text = studentfields::shortName(s) + u"   ·   "_s + studentfields::text(s, u"registrationNumber"_s);
        // A list of every status says which rows the write will pass over.
        if (!activeOnly && status != u"active"_s)
            text += u"   ·   "_s + (status.isEmpty() ? u"no status"_s : status);
        auto *item = new QListWidgetItem(text);
        item->setData(kIdRole, id);
        item->setData(kStatusRole, status);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Set before the item joins the list, so this does not emit itemChanged. Inactive students
        // listed here can be ticked as well.
        item->setCheckState(ticked(id) ? Qt::Checked : Qt::Unchecked);
        list->addItem(item);
    }
}

QStringList tickedIds(const QListWidget *list)
{
    QStringList ids;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->checkState() == Qt::Checked)
            ids << idOf(item);
    }
    return ids;
}

// Goes through setCheckState on a listed item, so a real change emits itemChanged and
// StudentBatchDialog records it like a user's tick. An id not in the list changes nothing.
void setTicked(QListWidget *list, const QString &studentId, bool ticked)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (idOf(item) == studentId)
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

QString idOf(const QListWidgetItem *item)
{
    return item->data(kIdRole).toString();
}

bool isActive(const QListWidgetItem *item)
{
    return item->data(kStatusRole).toString() == u"active"_s;
}

// Just builds the description; nothing is sent until the caller hands it to the queue.
MutationDescriptor batchUpdate(const QString &path, const QJsonObject &payload)
{
    MutationDescriptor d;
    d.feature = u"students"_s;
    d.operation = u"UPDATE"_s;
    d.method = u"POST"_s;
    d.path = path;
    d.payload = payload;
    return d;
}

} // namespace korvex::studentchecklist
