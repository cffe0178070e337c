/*
 * Reads the service's inventory JSON into items and derives from them what the register shows:
 * stock texts, values in kobo, totals, status labels and movement lines. Reading is lenient, so a
 * missing or mistyped field becomes an empty text or zero rather than an error. Arithmetic on
 * money is strict: a value that does not fit is reported as absent and carried into the totals as
 * a flag. The checks for typed quantities share one number reader and hand back either a message
 * or the number.
 */
#include "InventoryRecords.h"

#include <QRegularExpression>

#include "kit/Money.h"
#include "kit/QueuedInList.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace korvex::inventory {

namespace {

// Takes a JSON number or a numeric text, so 12.5 and " 12.5 " both give 12.5. Anything else,
// infinities included, gives 0. The C locale keeps the decimal point the same on every computer.
double numberOf(const QJsonValue &v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
    if (v.isString()) {
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

} // namespace

InventoryItem InventoryItem::fromJson(const QJsonObject &o)
{
    InventoryItem item;
    // The whole object is kept because the screen later reads fields from it that have no member
    // here, such as updatedAt for the basis of an edit.
    item.raw = o;
    item.id = textOf(o, "_id");
    item.itemName = textOf(o, "itemName");
    item.category = textOf(o, "category");
    item.quantity = numberOf(o.value(QLatin1String("quantity")));
    item.minThreshold = numberOf(o.value(QLatin1String("minThreshold")));
    item.unit = textOf(o, "unit");
    // A cost that cannot be read counts as 0 kobo, so the item stays in the register with no
    // value.
    item.unitCostKobo = koboFromJson(o.value(QLatin1String("unitCost"))).value_or(0);
    item.location = textOf(o, "location");
    item.supplier = textOf(o, "supplier");
    item.status = textOf(o, "status");
    for (const QJsonValue &v : o.value(QLatin1String("movements")).toArray()) {
        const QJsonObject m = v.toObject();
        item.movements.append(Movement{textOf(m, "date"), textOf(m, "type"),
                                       numberOf(m.value(QLatin1String("quantity"))), textOf(m, "issuedTo"),
                                       textOf(m, "note")});
    }
    item.waitingMark = queuedinlist::markOf(o);
    // Depends on the wording of the mark: it must begin with "Refused" for totalsOf to leave out a
    // refused addition.
    item.waitingRefused = item.waitingMark.startsWith(QLatin1String("Refused"));
    item.waitingIssued = queuedinlist::waitingSum(o, QStringLiteral("issue"), QStringLiteral("quantity"));
    item.waitingRestocked = queuedinlist::waitingSum(o, QStringLiteral("restock"), QStringLiteral("quantity"));
    item.queuedCreate = queuedinlist::isQueuedCreate(o);
    return item;
}

std::optional<qint64> InventoryItem::valueKobo() const
{
    // Whole quantities multiply exactly in integers; fractional ones through a double that must stay
    // inside the range before it is rounded.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 9.0e18) {
        qint64 product = 0;
        // The builtin returns true when the exact product does not fit 64 bits. The bound of
        // 9.0e18 above keeps the cast of the quantity itself within range. For example, 3 at
        // 150050 kobo gives 450150.
        if (__builtin_mul_overflow(qint64(quantity), unitCostKobo, &product))
            return std::nullopt;
        return product;
    }
    // Only quantities that are fractional, huge or not finite come here. 2.5 at 1001 kobo gives
    // 2502.5, which llround takes away from zero to 2503.
    const double product = quantity * double(unitCostKobo);
    // The limit lies just under the largest qint64, about 9.223e18, so llround below cannot be
    // handed a number it is unable to return.
    if (!std::isfinite(product) || std::abs(product) >= 9.2e18)
        return std::nullopt;
    return std::llround(product);
}

QString tooLargeText()
{
    return QStringLiteral("Too large to total");
}

QString InventoryItem::stockText() const
{
    // Trimming drops the space left at the end when the item has no unit: "12" rather than "12 ".
    return (numberText(quantity) + QLatin1Char(' ') + unit).trimmed();
}

QString InventoryItem::stockCellText() const
{
    if (waitingIssued <= 0 && waitingRestocked <= 0)
        return stockText();
    QString text = numberText(quantity) + QStringLiteral(" in stock");
    if (waitingIssued > 0)
        text += QStringLiteral(", %1 waiting to be issued").arg(numberText(waitingIssued));
    if (waitingRestocked > 0)
        text += QStringLiteral(", %1 waiting to be restocked").arg(numberText(waitingRestocked));
    return text;
}

QList<InventoryItem> itemsFrom(const QJsonValue &body)
{
    QList<InventoryItem> out;
    // Each step of the chain yields an empty object or array when the type is wrong, so a
    // malformed body ends as an empty list.
    const QJsonValue items = body.toObject().value(QLatin1String("data")).toObject().value(QLatin1String("items"));
    for (const QJsonValue &v : items.toArray())
        if (v.isObject())
            out.append(InventoryItem::fromJson(v.toObject()));
    return out;
}

Totals totalsOf(const QList<InventoryItem> &items)
{
    Totals t;
    for (const InventoryItem &item : items) {
        // Both conditions are needed: a refused change to an item the service already has must not
        // take that item out of the totals.
        if (item.queuedCreate && item.waitingRefused)
            continue;
        ++t.items;
        t.adding += item.queuedCreate ? 1 : 0;
        const std::optional<qint64> value = item.valueKobo();
        // Once set, the flag stays set. After an overflow valueKobo holds a wrapped sum, so
        // callers must test the flag before using it. The counts go on regardless.
        if (!value || __builtin_add_overflow(t.valueKobo, *value, &t.valueKobo))
            t.valueTooLarge = true;
        // Low and out of stock follow the status text the item carries; they are not worked out
        // from quantity and minimum.
        if (item.status == QLatin1String("low_stock"))
            ++t.lowStock;
        else if (item.status == QLatin1String("out_of_stock"))
            ++t.outOfStock;
    }
    return t;
}

QString statusLabel(const QString &status)
{
    QString s = status;
    return s.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString statusTone(const QString &status)
{
    if (status == QLatin1String("in_stock"))
        return QStringLiteral("good");
    if (status == QLatin1String("low_stock"))
        return QStringLiteral("warning");
    if (status == QLatin1String("out_of_stock"))
        return QStringLiteral("danger");
    return QStringLiteral("muted");
}

bool matches(const InventoryItem &item, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return item.itemName.toLower().contains(needle) || item.location.toLower().contains(needle);
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 6);
    // The test for a point protects whole numbers: "12.500000" shrinks to "12.5", and "100.000000"
    // to "100", where the loop stops because the point is gone.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is cut to "-0", which is shown
    // as plain zero.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QStringList recentMovementLines(const InventoryItem &item, int count)
{
    QStringList lines;
    // Movements are stored oldest first, so walking back from the end gives the newest first. A
    // count of zero or less gives no lines.
    for (qsizetype i = item.movements.size() - 1; i >= 0 && lines.size() < count; --i) {
        const Movement &m = item.movements.at(i);
        const QDateTime when = QDateTime::fromString(m.date, Qt::ISODateWithMs);
        // Converted to local time before the date is taken, since a movement late in the UTC day
        // may fall on the next day here. Text that does not parse is shown by its first ten
        // characters.
        const QString date =
            when.isValid() ? QLocale().toString(when.toLocalTime().date(), QLocale::ShortFormat) : m.date.left(10);
        QString line = date + QStringLiteral(" · ");
        line += m.type == QLatin1String("issue")
                    ? QStringLiteral("Issued %1 to %2").arg(numberText(m.quantity), m.issuedTo)
                    : QStringLiteral("Restocked %1").arg(numberText(m.quantity));
        if (!m.note.isEmpty())
            line += QStringLiteral(" (%1)").arg(m.note);
        lines.append(line);
    }
    return lines;
}

NumberInput readNumber(const QString &typed)
{
    NumberInput in;
    // Only plain decimals: "1e20" or "0x10" would otherwise be read as numbers nobody meant to type.
    static const QRegularExpression kPlain(QStringLiteral(R"(^-?(?:\d+(?:\.\d*)?|\.\d+)$)"));
    const QString text = typed.trimmed();
    // Accepts "12.", ".5" and "-3", and refuses "+3" and an empty text. Refused input leaves value
    // unset, which callers must tell apart from a typed 0.
    if (!kPlain.match(text).hasMatch())
        return in;
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(d)) {
        in.value = d;
        in.negative = d < 0;
    }
    return in;
}

// Writes to quantity only when the returned text is empty, so the caller must test the text first.
// The pointer must not be null. Fractions such as 2.5 are accepted here, unlike in issueProblem.
QString restockProblem(const QString &typedQuantity, double *quantity)
{
    const NumberInput in = readNumber(typedQuantity);
    if (!in.value || *in.value <= 0)
        return QStringLiteral("Enter a quantity greater than zero.");
    *quantity = *in.value;
    return {};
}

QString issueProblem(const QString &typedQuantity, const InventoryItem &item, double *quantity)
{
    const NumberInput in = readNumber(typedQuantity);
    // The floor comparison turns away fractions: 2.5 floors to 2 and differs, while 3 equals its
    // own floor.
    if (!in.value || *in.value <= 0 || std::floor(*in.value) != *in.value)
        return QStringLiteral("Enter a whole number greater than zero.");
    // Compared with the quantity the item carries; issuing exactly all of it is allowed. Waiting
    // issues are not subtracted here.
    if (*in.value > item.quantity)
        return QStringLiteral("Only %1 %2 in stock.").arg(numberText(item.quantity), item.unit);
    *quantity = *in.value;
    return {};
}

} // namespace korvex::inventory
