#pragma once

#include "InventoryRecords.h"
#include "kit/FormModal.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;

namespace korvex {

// Add and edit of a register entry. An add sends the opening quantity; an edit never does, because
// stock moves only through restock and issue.
class InventoryItemDialog : public FormModal {
    Q_OBJECT
public:
    explicit InventoryItemDialog(QWidget *owner);

    void openForAdd();
    void openForEdit(const inventory::InventoryItem &item);
    bool isEdit() const { return !m_itemId.isEmpty(); }
    QString itemId() const { return m_itemId; }

    // The body the form sends, or an error text (shown in the form) when it cannot be sent.
    QJsonObject payload(QString *problem, QWidget **focus) const;

    QLineEdit *nameField() const { return m_name; }
    QComboBox *categoryField() const { return m_category; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *thresholdField() const { return m_threshold; }
    QLineEdit *unitField() const { return m_unit; }
    QLineEdit *costField() const { return m_cost; }
    QLineEdit *locationField() const { return m_location; }
    QLineEdit *supplierField() const { return m_supplier; }
    QLabel *movementsLabel() const { return m_movements; }

Q_SIGNALS:
    void submitted(const QString &itemId, const QJsonObject &payload);

protected:
    void submit() override;

private:
    QString m_itemId;
    QLineEdit *m_name;
    QComboBox *m_category;
    QWidget *m_quantityRow;
    QLineEdit *m_quantity;
    QLineEdit *m_threshold;
    QLineEdit *m_unit;
    QLineEdit *m_cost;
    QLineEdit *m_location;
    QLineEdit *m_supplier;
    QLabel *m_movementsTitle;
    QLabel *m_movements;
};

// Restock or issue of one item: the stock shown, a quantity, for an issue who received the items,
// and a note.
class InventoryStockDialog : public FormModal {
    Q_OBJECT
public:
    enum class Kind { Restock, Issue };
    explicit InventoryStockDialog(QWidget *owner);

    void openFor(Kind kind, const inventory::InventoryItem &item);
    // Issues of this item kept on this computer: the stock shown says so, and an issue may take only
    // what they leave.
    void setWaitingIssues(double quantity);
    Kind kind() const { return m_kind; }
    const inventory::InventoryItem &item() const { return m_item; }

    QLabel *stockLabel() const { return m_stock; }
    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *issuedToField() const { return m_issuedTo; }
    QLineEdit *noteField() const { return m_note; }

Q_SIGNALS:
    void submitted(InventoryStockDialog::Kind kind, const QString &itemId, const QJsonObject &payload);

protected:
    void submit() override;

private:
    Kind m_kind = Kind::Restock;
    inventory::InventoryItem m_item;
    QLabel *m_stock;
    QLineEdit *m_quantity;
    QWidget *m_issuedToBox;
    QLineEdit *m_issuedTo;
    QLabel *m_noteLabel;
    QLineEdit *m_note;
    double m_waiting = 0; // issues of the item kept on this computer
};

// "Delete item?" with the item's name.
class InventoryDeleteDialog : public FormModal {
    Q_OBJECT
public:
    explicit InventoryDeleteDialog(QWidget *owner);
    void openFor(const inventory::InventoryItem &item);
    QString itemId() const { return m_itemId; }
    QString question() const;

Q_SIGNALS:
    void submitted(const QString &itemId);

protected:
    void submit() override;

private:
    QString m_itemId;
    QLabel *m_text;
};

} // namespace korvex
