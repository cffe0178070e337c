/*
 * Holds the register's three forms: add or edit an item, restock or issue stock, and confirm a
 * delete. They share one path: an open method fills the fields and remembers the item, submit()
 * checks the input, and a submitted signal carries the result out. Nothing here talks to the
 * service or changes the register; whoever receives the signal does that. The dialogs are reused
 * between openings, so the open methods must reset whatever the previous item left behind.
 */
#include "InventoryDialogs.h"

#include "kit/Money.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace inventory;

namespace {

QLineEdit *lineEdit(QWidget *parent, const QString &name, const QString &placeholder = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    return e;
}

QLabel *plain(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // Item names and movement lines come from records, so they are shown literally; a name
    // containing something like <b> would otherwise be taken for rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

InventoryItemDialog::InventoryItemDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Add inventory item"), QStringLiteral("Save"))
{
    setObjectName(QStringLiteral("inventoryItemDialog"));
    body()->layout()->setContentsMargins(24, 16, 24, 20);
    setBusyText(QStringLiteral("Saving…"));
    m_name = lineEdit(this, QStringLiteral("itemName"), QStringLiteral("e.g. Basic Science textbook"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("itemCategory"));
    m_category->addItems(kCategories);
    m_quantity = lineEdit(this, QStringLiteral("itemQuantity"));
    m_threshold = lineEdit(this, QStringLiteral("itemThreshold"));
    m_unit = lineEdit(this, QStringLiteral("itemUnit"), QStringLiteral("pcs, copies, sets"));
    m_cost = lineEdit(this, QStringLiteral("itemCost"));
    m_location = lineEdit(this, QStringLiteral("itemLocation"));
    m_supplier = lineEdit(this, QStringLiteral("itemSupplier"));
    addField(QStringLiteral("Item name *"), m_name);
    addField(QStringLiteral("Category"), m_category);
    // The quantity row is shown for an add only; it is wrapped so that its label hides with it.
    m_quantityRow = new QWidget(this);
    auto *qBox = new QVBoxLayout(m_quantityRow);
    qBox->setContentsMargins(0, 0, 0, 0);
    qBox->setSpacing(6);
    auto *qLabel = new QLabel(QStringLiteral("Quantity now *"), m_quantityRow);
    qLabel->setProperty("fieldLabel", true);
    qLabel->setBuddy(m_quantity);
    qBox->addWidget(qLabel);
    // Adding the field to this layout also makes it a child of the row, so hiding the row hides
    // the field.
    qBox->addWidget(m_quantity);
    addWidget(m_quantityRow);
    addField(QStringLiteral("Low-stock alert at"), m_threshold);
    addField(QStringLiteral("Unit"), m_unit);
    addField(QStringLiteral("Unit cost (₦)"), m_cost);
    addField(QStringLiteral("Storage location"), m_location);
    addField(QStringLiteral("Supplier"), m_supplier);
    m_movementsTitle = new QLabel(QStringLiteral("Recent stock movements"), this);
    m_movementsTitle->setProperty("fieldLabel", true);
    m_movements = plain(this, QStringLiteral("itemMovements"));
    addWidget(m_movementsTitle);
    addWidget(m_movements);
}

void InventoryItemDialog::openForAdd()
{
    // The empty id is what makes isEdit() false, so payload() includes the quantity and the
    // receiver of submitted() can tell an add from an edit.
    m_itemId.clear();
    setTitle(QStringLiteral("Add inventory item"));
    m_name->clear();
    m_category->setCurrentIndex(0);
    m_quantity->setText(QStringLiteral("1"));
    m_threshold->setText(QStringLiteral("5"));
    m_unit->setText(QStringLiteral("units"));
    m_cost->setText(QStringLiteral("0"));
    m_location->clear();
    m_supplier->clear();
    m_quantityRow->setVisible(true);
    m_movementsTitle->setVisible(false);
    m_movements->setVisible(false);
    open();
    m_name->setFocus();
}

void InventoryItemDialog::openForEdit(const InventoryItem &item)
{
    m_itemId = item.id;
    setTitle(QStringLiteral("Edit item"));
    m_name->setText(item.itemName);
    const int category = m_category->findText(item.category);
    if (category < 0 && !item.category.isEmpty())
        m_category->addItem(item.category); // kept as it is when the service holds another category
    // A known category selects its own entry and an empty one the first. An unknown one was just
    // appended, so it is the last: in a list that had 6 entries it is index 6, which is count() -
    // 1. The appended entry stays in the list for later openings.
    m_category->setCurrentIndex(category < 0 ? (item.category.isEmpty() ? 0 : m_category->count() - 1) : category);
    m_quantity->setText(QStringLiteral("1"));
    m_threshold->setText(numberText(item.minThreshold));
    m_unit->setText(item.unit);
    // The record holds kobo and the field shows naira: 125050 kobo becomes 1250.5. payload() turns
    // the typed text back into kobo.
    m_cost->setText(numberText(double(item.unitCostKobo) / 100.0));
    m_location->setText(item.location);
    m_supplier->setText(item.supplier);
    m_quantityRow->setVisible(false);
    const QStringList lines = recentMovementLines(item);
    m_movementsTitle->setVisible(!lines.isEmpty());
    m_movements->setVisible(!lines.isEmpty());
    m_movements->setText(lines.join(QLatin1Char('\n')));
    open();
    m_name->setFocus();
}

// Checks the fields in the order they stand in the form, so the first problem reported is the
// topmost one. On a problem it returns an empty object and sets both the text and the field to
// focus. On success focus is left untouched, so the caller should start it at null and judge by
// the problem text, not by the returned object.
QJsonObject InventoryItemDialog::payload(QString *problem, QWidget **focus) const
{
    problem->clear();
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        *problem = QStringLiteral("Item name is required.");
        *focus = m_name;
        return {};
    }
    // An empty field is sent as 0. Anything typed must be a plain number, never read as 0 or as an
    // exponent ("1e20"); a negative one is refused, since neither a stock count, an alert level nor a
    // price can be below zero.
    struct Field {
        QLineEdit *edit;
        const char *key;
        const char *negative;
        const char *notANumber;
    };
    QList<Field> fields = {{m_threshold, "minThreshold", "The low-stock alert level cannot be negative.",
                            "The low-stock alert level must be a plain number, such as 5 or 2.5."}};
    // Quantity goes in front of the threshold to keep form order. In an edit its hidden field is
    // not even read, so the value left in it does no harm.
    if (!isEdit())
        fields.prepend({m_quantity, "quantity", "The quantity cannot be negative.",
                        "The quantity must be a plain number, such as 12 or 2.5."});
    QJsonObject body{{QStringLiteral("itemName"), name}, {QStringLiteral("category"), m_category->currentText()}};
    for (const Field &f : fields) {
        const QString typed = f.edit->text().trimmed();
        const NumberInput in = readNumber(typed);
        // The negative case is tested first because it has its own message; the other half catches
        // typed text that gave no value.
        if (in.negative || (!typed.isEmpty() && !in.value)) {
            *problem = QString::fromUtf8(in.negative ? f.negative : f.notANumber);
            *focus = f.edit;
            return {};
        }
        body.insert(QLatin1String(f.key), in.value.value_or(0.0));
    }
    // The cost is money: read as the kit reads typed naira (thousands commas, at most two decimals).
    const QString typedCost = m_cost->text().trimmed();
    const std::optional<Kobo> cost = parseNairaInput(typedCost, true);
    if ((cost && *cost < 0) || (!typedCost.isEmpty() && !cost)) {
        *problem = cost ? QStringLiteral("The unit cost cannot be negative.")
                        : QStringLiteral("The unit cost must be an amount in naira, such as 1500 or 1,250.50.");
        *focus = m_cost;
        return {};
    }
    // The amount is sent in naira, although it is parsed and checked as whole kobo. An empty field
    // goes out as 0.
    body.insert(QStringLiteral("unitCost"), nairaFromKobo(cost.value_or(0)));
    const QString unit = m_unit->text().trimmed();
    // A blank unit falls back to the same word an add starts with, while a blank location or
    // supplier is sent as an empty text.
    body.insert(QStringLiteral("unit"), unit.isEmpty() ? QStringLiteral("units") : unit);
    body.insert(QStringLiteral("location"), m_location->text().trimmed());
    body.insert(QStringLiteral("supplier"), m_supplier->text().trimmed());
    return body;
}

void InventoryItemDialog::submit()
{
    QString problem;
    QWidget *focus = nullptr;
    const QJsonObject body = payload(&problem, &focus);
    if (!problem.isEmpty()) {
        setError(problem);
        if (focus)
            focus->setFocus();
        return;
    }
    // Clears the message of an earlier failed try before the form goes out.
    setError({});
    Q_EMIT submitted(m_itemId, body);
}

InventoryStockDialog::InventoryStockDialog(QWidget *owner) : FormModal(owner, QString(), QStringLiteral("Save"))
{
    setObjectName(QStringLiteral("inventoryStockDialog"));
    body()->layout()->setContentsMargins(24, 16, 24, 20);
    setBusyText(QStringLiteral("Saving…"));
    m_stock = plain(this, QStringLiteral("stockInStock"));
    addWidget(m_stock);
    m_quantity = lineEdit(this, QStringLiteral("stockQuantity"));
    addField(QStringLiteral("Quantity *"), m_quantity);
    m_issuedToBox = new QWidget(this);
    auto *box = new QVBoxLayout(m_issuedToBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    auto *label = new QLabel(QStringLiteral("Issued to *"), m_issuedToBox);
    label->setProperty("fieldLabel", true);
    m_issuedTo = lineEdit(m_issuedToBox, QStringLiteral("stockIssuedTo"), QStringLiteral("e.g. JSS2 A — Mrs. Okafor"));
    label->setBuddy(m_issuedTo);
    box->addWidget(label);
    box->addWidget(m_issuedTo);
    addWidget(m_issuedToBox);
    m_noteLabel = new QLabel(this);
    m_noteLabel->setProperty("fieldLabel", true);
    m_note = lineEdit(this, QStringLiteral("stockNote"));
    m_noteLabel->setBuddy(m_note);
    addWidget(m_noteLabel);
    addWidget(m_note);
}

void InventoryStockDialog::openFor(Kind kind, const InventoryItem &item)
{
    m_kind = kind;
    m_item = item;
    // Waiting issues belong to one opening. They are reset here, so setWaitingIssues() must be
    // called after openFor(), not before.
    m_waiting = 0;
    setTitle((kind == Kind::Restock ? QStringLiteral("Restock ") : QStringLiteral("Issue ")) + item.itemName);
    m_stock->setText(QStringLiteral("In stock: ") + item.stockText());
    m_quantity->setText(QStringLiteral("1"));
    m_issuedTo->clear();
    m_note->clear();
    m_issuedToBox->setVisible(kind == Kind::Issue);
    m_noteLabel->setText(kind == Kind::Restock ? QStringLiteral("Invoice / notes") : QStringLiteral("Note"));
    open();
    m_quantity->setFocus();
    m_quantity->selectAll();
}

// Lowers the remembered stock by what is already waiting. With 10 in stock and 4 waiting the label
// shows both numbers, and the issue check then works with 6; with 12 waiting it works with 0, not
// -2. Call it once per opening, since a second call would subtract from the lowered stock.
// Afterwards item() returns the lowered quantity too.
void InventoryStockDialog::setWaitingIssues(double waiting)
{
    if (waiting <= 0)
        return;
    InventoryItem left = m_item;
    left.quantity = std::max(0.0, m_item.quantity - waiting);
    // The label is written while m_item still has the full stock. The format gives up to 12
    // significant digits, so 4 is shown as 4 and 2.5 as 2.5.
    m_stock->setText(QStringLiteral("In stock: %1, %2 waiting to be issued")
                         .arg(m_item.stockText(), QLocale::c().toString(waiting, 'g', 12)));
    // The check below counts what the waiting issues will take.
    m_item = left;
    m_waiting = waiting;
}

void InventoryStockDialog::submit()
{
    // Must start at 0, because the test below takes a quantity still at 0 as part of the sign of a
    // refused issue.
    double quantity = 0;
    const QString problem = m_kind == Kind::Restock ? restockProblem(m_quantity->text(), &quantity)
                                                    : issueProblem(m_quantity->text(), m_item, &quantity);
    // When waiting issues have lowered the stock, a plain refusal would name a number that differs
    // from the stock shown. This replaces it: with 10 in stock and 4 waiting it says that 6 are
    // left once the 4 are sent. The case is recognised by the opening word of the text from
    // issueProblem(), so that wording and this test must change together.
    if (!problem.isEmpty() && m_kind == Kind::Issue && m_waiting > 0 && quantity == 0 &&
        problem.startsWith(QStringLiteral("Only "))) {
        // The three values go into one arg() call, so a percent sign followed by a digit in the
        // unit is not taken for a placeholder.
        setError(QStringLiteral("Only %1 %2 left once the %3 waiting to be issued are sent.")
                     .arg(QLocale::c().toString(m_item.quantity, 'g', 12), m_item.unit,
                          QLocale::c().toString(m_waiting, 'g', 12)));
        m_quantity->setFocus();
        return;
    }
    if (!problem.isEmpty()) {
        setError(problem);
        m_quantity->setFocus();
        return;
    }
    QJsonObject body;
    if (m_kind == Kind::Restock) {
        // The two kinds use different keys: addedQuantity and notes for a restock, quantity and
        // note for an issue.
        body = {{QStringLiteral("addedQuantity"), quantity}, {QStringLiteral("notes"), m_note->text().trimmed()}};
    } else {
        const QString to = m_issuedTo->text().trimmed();
        // Checked after the quantity, which stands above it in the form. A text of spaces counts
        // as empty.
        if (to.isEmpty()) {
            setError(QStringLiteral("Say who received the items."));
            m_issuedTo->setFocus();
            return;
        }
        body = {{QStringLiteral("quantity"), quantity},
                {QStringLiteral("issuedTo"), to},
                {QStringLiteral("note"), m_note->text().trimmed()}};
    }
    setError({});
    Q_EMIT submitted(m_kind, m_item.id, body);
}

InventoryDeleteDialog::InventoryDeleteDialog(QWidget *owner)
    : FormModal(owner, QStringLiteral("Delete item?"), QStringLiteral("Delete"))
{
    setObjectName(QStringLiteral("inventoryDeleteDialog"));
    body()->layout()->setContentsMargins(24, 16, 24, 20);
    setBusyText(QStringLiteral("Saving…"));
    m_text = plain(this, QStringLiteral("deleteQuestion"));
    addWidget(m_text);
}

void InventoryDeleteDialog::openFor(const InventoryItem &item)
{
    m_itemId = item.id;
    m_text->setText(QStringLiteral("“%1” will be removed from the register.").arg(item.itemName));
    open();
    // The focus is on the confirming button, so the space bar deletes straight away.
    submitButton()->setFocus();
}

QString InventoryDeleteDialog::question() const
{
    return m_text->text();
}

void InventoryDeleteDialog::submit()
{
    // There is no input to check, so the id remembered by openFor() goes out as it is.
    Q_EMIT submitted(m_itemId);
}

} // namespace korvex
