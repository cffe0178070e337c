#pragma once

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QTableView;

namespace korvex {

class ComplaintTableModel;
class ErrorBanner;
class FileTicketDialog;
class ListStateStack;
class PageHeader;
class Pagination;
class ReplyDialog;
class ScreenRegistry;
class ThreadDialog;

// "Complaints & Inquiries Desk": the school's tickets with search, status filter and pages, filing a
// ticket, each ticket's thread, replies and resolution. The open thread and its row stay in step.
class ComplaintsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("complain");
    static void registerIn(ScreenRegistry &registry);

    explicit ComplaintsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    const QList<QJsonObject> &tickets() const { return m_tickets; }
    QList<QJsonObject> listed() const;
    bool isLoading() const { return m_loading; }
    QString loadError() const;

    PageHeader *header() const { return m_header; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *statusButton(const QString &status) const;
    QPushButton *fileButton() const { return m_file; }
    QTableView *table() const { return m_table; }
    ComplaintTableModel *model() const { return m_model; }
    Pagination *pagination() const { return m_pages; }
    FileTicketDialog *fileDialog() const { return m_fileDialog; }
    ThreadDialog *threadDialog() const { return m_thread; }
    ReplyDialog *replyDialog() const { return m_replyDialog; }

public Q_SLOTS:
    void refresh();
    void openThread(const QJsonObject &ticket);

Q_SIGNALS:
    void ticketsLoaded();
    void writeFinished(bool ok);

private:
    QWidget *buildFilters();
    QWidget *buildTable();
    void applyFilters(bool toFirstPage);
    void replaceTicket(const QJsonObject &ticket, bool inList);
    // The tickets as answered with the queue's tickets, replies and resolutions for them laid over.
    void showQueued();
    QString openBadge() const;
    void showAlert(const QString &message);

    QCoro::Task<void> load(bool quiet);
    QCoro::Task<void> fileTicket(QString channel, QJsonObject ticket);
    QCoro::Task<void> postReply(QString message);
    QCoro::Task<void> resolve(QJsonObject ticket);

    ScreenContext m_context;
    ComplaintTableModel *m_model;
    LatestRequest m_guard;
    QList<QJsonObject> m_served;  // as the service or the offline copy answered
    QList<QJsonObject> m_tickets; // m_served with the writes still on this computer
    QString m_status = QStringLiteral("all");
    int m_page = 1;
    int m_pageSize = 10;
    bool m_loading = true;

    PageHeader *m_header = nullptr;
    QPushButton *m_file = nullptr;
    QPushButton *m_refresh = nullptr;
    ErrorBanner *m_error = nullptr;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_statusButtons;
    QTableView *m_table = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
    FileTicketDialog *m_fileDialog = nullptr;
    ThreadDialog *m_thread = nullptr;
    ReplyDialog *m_replyDialog = nullptr;
};

} // namespace korvex
