#pragma once

#include "InventoryRecords.h"
#include "InventoryTableView.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace korvex {

class ErrorBanner;
class FormModal;
class InventoryDeleteDialog;
class InventoryItemDialog;
class InventoryStockDialog;
class InventoryTableModel;
class ListStateStack;
class OfflineBanner;
class PageHeader;
class ScreenRegistry;
namespace adminui {
class NoticeBar;
class StatCard;
} // namespace adminui

// The register of the school's property: four totals, a searchable table, and add, edit, restock,
// issue and delete, each written through the mutation queue. The register reloads after a write the
// service took, not after a queued one.
class InventoryScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("inventory");
    static void registerIn(ScreenRegistry &registry);

    explicit InventoryScreen(const ScreenContext &context, QWidget *parent = nullptr);

    InventoryTableModel *model() const { return m_model; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    QString notice() const;

    PageHeader *header() const { return m_header; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    QLineEdit *searchField() const { return m_search; }
    InventoryTableView *table() const { return m_table; }
    ListStateStack *listStates() const { return m_states; }
    OfflineBanner *offlineBanner() const { return m_offline; }
    adminui::StatCard *itemsCard() const { return m_itemsCard; }
    adminui::StatCard *valueCard() const { return m_valueCard; }
    adminui::StatCard *lowCard() const { return m_lowCard; }
    adminui::StatCard *outCard() const { return m_outCard; }
    InventoryItemDialog *itemDialog() const { return m_itemDialog; }
    InventoryStockDialog *stockDialog() const { return m_stockDialog; }
    InventoryDeleteDialog *deleteDialog() const { return m_deleteDialog; }

public Q_SLOTS:
    void reload();
    void openAdd();
    void printRegister();
    void exportRegister();

Q_SIGNALS:
    void itemsLoaded();
    void writeFinished(bool ok);

private:
    QWidget *buildTotals();
    std::optional<BasedOn> editBasis(const QString &id, const QJsonObject &body) const;
    QWidget *buildSearch();
    void showTotals();
    void onAction(int row, InventoryTableView::Action action);
    void closeDialogs();
    QString nameOf(const QString &id) const;
    // What issues of the item kept on this computer will take from its stock.
    double queuedIssuesOf(const QString &id) const;
    QCoro::Task<void> load(bool quiet = false);
    // The register as last answered, with the writes kept on this computer laid over it.
    void showItems();
    QCoro::Task<void> save(MutationDescriptor descriptor, QPointer<FormModal> dialog, QString doneLabel);

    ScreenContext m_context;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    InventoryTableModel *m_model;
    bool m_loading = true;
    LatestRequest m_loads;
    QJsonArray m_answered; // the items of the last answer, from the service or the offline copy

    PageHeader *m_header = nullptr;
    QPushButton *m_add = nullptr;
    ErrorBanner *m_error = nullptr;
    adminui::NoticeBar *m_notice = nullptr;
    OfflineBanner *m_offline = nullptr;
    adminui::StatCard *m_itemsCard = nullptr;
    adminui::StatCard *m_valueCard = nullptr;
    adminui::StatCard *m_lowCard = nullptr;
    adminui::StatCard *m_outCard = nullptr;
    QLineEdit *m_search = nullptr;
    InventoryTableView *m_table = nullptr;
    ListStateStack *m_states = nullptr;
    InventoryItemDialog *m_itemDialog = nullptr;
    InventoryStockDialog *m_stockDialog = nullptr;
    InventoryDeleteDialog *m_deleteDialog = nullptr;
};

} // namespace korvex
