#include "Routes.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QJsonArray>

#include <cmath>
#include <optional>

namespace korvex::sandbox {

namespace {

// The first entry is also the category given to a new item that names none, so the order matters.
const QStringList kCategories = {"Textbooks",           "Classroom Furniture",   "Laboratory & Science",
                                 "IT & Electronics",    "Sports Equipment",      "Uniforms & Apparel",
                                 "Office & Stationery", "Facility & Maintenance"};

// A number the client may send as a JSON number or as numeric text; nullopt when it is neither.
std::optional<double> numberOf(const QJsonValue &v)
{
    // Non-finite values are refused in both branches, because a NaN would slip past the callers'
    // comparisons with zero.
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? std::optional<double>(v.toDouble()) : std::nullopt;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// The empty case is tested first, so zero stock is out_of_stock even with an alert level of 0. At
// a level of 5, a quantity of 5 is low_stock and 6 is in_stock.
QString statusFor(double quantity, double threshold)
{
    if (quantity <= 0)
        return QStringLiteral("out_of_stock");
    if (quantity <= threshold)
        return QStringLiteral("low_stock");
    return QStringLiteral("in_stock");
}

// A disposed item keeps its status whatever its count. Call this before storing an item whose
// quantity or alert level may have changed, or the stored status goes stale.
QJsonObject withStatus(QJsonObject item)
{
    if (item.value("status").toString() != QLatin1String("disposed"))
        item.insert("status", statusFor(item.value("quantity").toDouble(), item.value("minThreshold").toDouble()));
    return item;
}

// Works on a copy, so dropping the school field affects the reply and not the stored item.
QJsonObject view(QJsonObject item)
{
    item.remove("school");
    return item;
}

// Reads the fields an add or an edit may set. A stock count, alert level or cost below zero is no
// register entry, so it is refused rather than stored.
QJsonObject checkForm(const QJsonObject &body, bool creating, QJsonObject *item)
{
    QJsonObject errors;
    // On an edit, an absent field means leave it alone, while a name that is sent but empty is an
    // error.
    if (creating || body.contains("itemName")) {
        if (trimmed(body, "itemName").isEmpty())
            errors.insert("itemName", "Item name is required");
        else
            item->insert("itemName", trimmed(body, "itemName"));
    }
    if (body.contains("category")) {
        const QString c = trimmed(body, "category");
        if (!kCategories.contains(c))
            errors.insert("category", "Choose one of the inventory categories");
        else
            item->insert("category", c);
    } else if (creating) {
        item->insert("category", kCategories.first());
    }
    const QList<QPair<QString, QString>> numbers = {{"minThreshold", "Low-stock level"}, {"unitCost", "Unit cost"}};
    QList<QPair<QString, QString>> all = numbers;
    // Quantity is read only for a new item; leaving it out of the list is what makes an edit
    // ignore it.
    if (creating)
        all.prepend({"quantity", "Quantity"});
    for (const auto &[key, label] : all) {
        // A missing number becomes 0 on a new item and keeps its stored value on an edit.
        if (!body.contains(key)) {
            if (creating)
                item->insert(key, 0);
            continue;
        }
        const auto n = numberOf(body.value(key));
        if (!n)
            errors.insert(key, label + " must be a number");
        else if (*n < 0)
            errors.insert(key, label + " cannot be negative");
        else
            item->insert(key, *n);
    }
    // A blank unit falls back to "units", on an edit as well, so stock messages have a word to
    // print.
    if (creating || body.contains("unit"))
        item->insert("unit", trimmed(body, "unit").isEmpty() ? QStringLiteral("units") : trimmed(body, "unit"));
    // These two may be empty, so sending an empty text clears them.
    for (const char *k : {"location", "supplier"}) {
        const QString key = QString::fromLatin1(k);
        if (creating || body.contains(key))
            item->insert(key, trimmed(body, key));
    }
    // Valid fields are already in the item by now even if others failed, so a caller must drop the
    // item when errors come back.
    return errors;
}

HttpResponse listInventory(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    QJsonArray items;
    for (const QJsonObject &item : paging.slice(ownRecords(ctx, "inventory")))
        items.append(view(item));
    return reply::data(QJsonObject{{"items", items}, {"pagination", paging.meta()}}, "Inventory");
}

HttpResponse createItem(ApiContext &ctx)
{
    QJsonObject item;
    const QJsonObject errors = checkForm(ctx.bodyObject(), true, &item);
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    const double quantity = item.value("quantity").toDouble();
    QJsonArray movements;
    // Opening stock is logged as a restock, so the history accounts for the count from the start:
    // 20 units give one movement of 20. An item created with none starts with an empty history.
    if (quantity > 0)
        movements.append(QJsonObject{{"date", DocumentStore::nowIso()},
                                     {"type", "restock"},
                                     {"quantity", quantity},
                                     {"issuedTo", ""},
                                     {"note", "Opening stock"}});
    item.insert("movements", movements);
    item = ctx.store.insert("inventory", stamped(ctx, withStatus(item)));
    return reply::created(view(item), "Item added");
}

HttpResponse updateItem(ApiContext &ctx)
{
    QJsonObject item = ownRecord(ctx, "inventory", ctx.param("id"));
    if (item.isEmpty())
        return reply::notFound("Inventory item");
    // Stock moves only through restock and issue, so a quantity sent with an edit is ignored.
    const QJsonObject errors = checkForm(ctx.bodyObject(), false, &item);
    if (!errors.isEmpty())
        return reply::invalid(errors.begin().value().toString(), errors);
    // An edit can move the alert level: with 8 in stock, raising it from 5 to 10 turns in_stock
    // into low_stock.
    item = withStatus(item);
    ctx.store.update("inventory", item);
    return reply::data(view(ctx.store.get("inventory", item.value("_id").toString())), "Item updated");
}

// The shared last step of restocking and issuing. The caller has already checked the request and
// worked out the new quantity; history, count and status then go to the store in a single update.
QJsonObject recordMovement(ApiContext &ctx, QJsonObject item, double newQuantity, const QJsonObject &movement)
{
    QJsonArray movements = item.value("movements").toArray();
    movements.append(movement);
    // toArray gives a separate array, so the longer history has to be put back into the item.
    item.insert("movements", movements);
    item.insert("quantity", newQuantity);
    item = withStatus(item);
    ctx.store.update("inventory", item);
    return view(ctx.store.get("inventory", item.value("_id").toString()));
}

HttpResponse restockItem(ApiContext &ctx)
{
    const QJsonObject item = ownRecord(ctx, "inventory", ctx.param("id"));
    if (item.isEmpty())
        return reply::notFound("Inventory item");
    const QJsonObject body = ctx.bodyObject();
    const auto added = numberOf(body.value("addedQuantity"));
    if (!added || *added <= 0)
        return reply::invalid("Enter a quantity greater than zero",
                              {{"addedQuantity", "Enter a quantity greater than zero"}});
    // The client's field is "notes" here and "note" when issuing, but both are stored as "note".
    const QJsonObject movement{{"date", DocumentStore::nowIso()},
                               {"type", "restock"},
                               {"quantity", *added},
                               {"issuedTo", ""},
                               {"note", trimmed(body, "notes")}};
    return reply::data(recordMovement(ctx, item, item.value("quantity").toDouble() + *added, movement),
                       "Restock recorded");
}

HttpResponse issueItem(ApiContext &ctx)
{
    const QJsonObject item = ownRecord(ctx, "inventory", ctx.param("id"));
    if (item.isEmpty())
        return reply::notFound("Inventory item");
    const QJsonObject body = ctx.bodyObject();
    const auto quantity = numberOf(body.value("quantity"));
    // The floor test refuses fractions: 2.5 rounds down to 2 and differs, while 3 stays 3.
    if (!quantity || *quantity <= 0 || std::floor(*quantity) != *quantity)
        return reply::invalid("Enter a whole number greater than zero",
                              {{"quantity", "Enter a whole number greater than zero"}});
    if (trimmed(body, "issuedTo").isEmpty())
        return reply::invalid("Say who received the items", {{"issuedTo", "Say who received the items"}});
    const double stock = item.value("quantity").toDouble();
    // Issuing the whole stock is allowed and leaves 0, which becomes out_of_stock. Fifteen digits
    // keep large counts plain, as the default of six would print 1500000 as 1.5e+06.
    if (*quantity > stock)
        return reply::conflict(
            QStringLiteral("Only %1 %2 in stock").arg(QString::number(stock, 'g', 15), item.value("unit").toString()));
    // The quantity is stored as a positive number in both kinds of movement; the type tells
    // whether stock rose or fell.
    const QJsonObject movement{{"date", DocumentStore::nowIso()},
                               {"type", "issue"},
                               {"quantity", *quantity},
                               {"issuedTo", trimmed(body, "issuedTo")},
                               {"note", trimmed(body, "note")}};
    return reply::data(recordMovement(ctx, item, stock - *quantity, movement), "Items issued");
}

// The movements live inside the item, so its history goes with it.
HttpResponse deleteItem(ApiContext &ctx)
{
    const QJsonObject item = ownRecord(ctx, "inventory", ctx.param("id"));
    if (item.isEmpty())
        return reply::notFound("Inventory item");
    ctx.store.remove("inventory", item.value("_id").toString());
    return reply::data(QJsonObject{{"_id", item.value("_id")}}, "Item deleted");
}

} // namespace

void addInventoryRoutes(Router &router, Services &)
{
    router.add("GET", "/inventory", roles::of(roles::Action::ManageInventory), listInventory);
    router.add("POST", "/inventory", roles::of(roles::Action::ManageInventory), createItem);
    router.add("PUT", "/inventory/:id", roles::of(roles::Action::ManageInventory), updateItem);
    router.add("PATCH", "/inventory/:id/restock", roles::of(roles::Action::ManageInventory), restockItem);
    router.add("PATCH", "/inventory/:id/issue", roles::of(roles::Action::ManageInventory), issueItem);
    router.add("DELETE", "/inventory/:id", roles::of(roles::Action::ManageInventory), deleteItem);
}

} // namespace korvex::sandbox
