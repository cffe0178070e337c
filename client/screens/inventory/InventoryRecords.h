#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvex::inventory {

inline const QStringList kCategories = {QStringLiteral("Textbooks"),
                                        QStringLiteral("Classroom Furniture"),
                                        QStringLiteral("Laboratory & Science"),
                                        QStringLiteral("IT & Electronics"),
                                        QStringLiteral("Sports Equipment"),
                                        QStringLiteral("Uniforms & Apparel"),
                                        QStringLiteral("Office & Stationery"),
                                        QStringLiteral("Facility & Maintenance")};

struct Movement {
    QString date; // date-time text
    QString type; // "issue", anything else is a restock
    double quantity = 0;
    QString issuedTo;
    QString note;
};

// One entry of the register, as GET /inventory lists it. Money is held in kobo.
struct InventoryItem {
    QString id;
    QString itemName;
    QString category;
    double quantity = 0;
    double minThreshold = 0;
    QString unit;
    qint64 unitCostKobo = 0;
    QString location;
    QString supplier;
    QString status;
    QList<Movement> movements; // oldest first
    QJsonObject raw;
    // Writes kept on this computer for the item (see kit/QueuedInList.h): what the row says of
    // them, and the quantities their issues and restocks will move once they reach the service.
    QString waitingMark;
    bool waitingRefused = false;
    double waitingIssued = 0;
    double waitingRestocked = 0;
    // Added on this computer and not sent yet: the service has no id for it, so no restock, issue,
    // edit or deletion can be written to it.
    bool queuedCreate = false;

    static InventoryItem fromJson(const QJsonObject &o);
    // quantity × unit cost, rounded to the kobo; none when the product is beyond what a kobo count
    // holds (a count that wrapped round would show a negative value).
    std::optional<qint64> valueKobo() const;
    QString stockText() const; // "12 pieces"
    // What the register's stock cell says: stockText, or "2 in stock, 2 waiting to be issued" while
    // issues or restocks of the item wait on this computer.
    QString stockCellText() const;
};

QList<InventoryItem> itemsFrom(const QJsonValue &body); // body.data.items, else empty

// What the register says of an item added on this computer and not sent yet.
inline const QString kWaitingToBeAdded =
    QStringLiteral("This item is still waiting to sync. It can be changed once the school service has it.");

// The register's totals. An item still waiting to be added counts as it will once sent (and apart,
// in `adding`, so that the figure can say so); one the service refused counts not at all.
struct Totals {
    int items = 0;
    int adding = 0;
    qint64 valueKobo = 0; // each item multiplied first, then summed
    bool valueTooLarge = false; // an item's value or the sum cannot be held: valueKobo means nothing
    int lowStock = 0;
    int outOfStock = 0;
};
Totals totalsOf(const QList<InventoryItem> &items);
// What the register shows for a value that cannot be held, in place of a wrapped figure.
QString tooLargeText();

// "in stock" for in_stock.
QString statusLabel(const QString &status);
// "good", "warning", "danger" or "muted": the badge colour of the status.
QString statusTone(const QString &status);

// The search as the register reads it: lower-cased name or location containing the lower-cased text.
bool matches(const InventoryItem &item, const QString &search);

// A number as the form shows and sends it: no exponent, no trailing zeros ("1.5", "12", "0").
QString numberText(double value);

// "<date> · Issued 5 to Mr. Nwosu (For class use)", newest first, at most `count`.
QStringList recentMovementLines(const InventoryItem &item, int count = 8);

// What the user typed in a numeric field of the item form.
struct NumberInput {
    std::optional<double> value; // nullopt: not a plain decimal number ("12", "2.5", "-3")
    bool negative = false;
};
NumberInput readNumber(const QString &typed);

// The checks of the two stock dialogs; an empty text means the quantity may be sent.
QString restockProblem(const QString &typedQuantity, double *quantity);
QString issueProblem(const QString &typedQuantity, const InventoryItem &item, double *quantity);

} // namespace korvex::inventory
