#pragma once

#include "data/MutationQueue.h"

#include "NotificationRecords.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QPushButton;

namespace korvex {

class ComposeNoticeDialog;
class EditNoticeDialog;
class ErrorBanner;
class ListStateStack;
class NoticeDetailsDialog;
class NotificationListModel;
class PageHeader;
class Pagination;
class ScreenRegistry;

// "Notification Center": the school's notices with this user's read state, filters, the details of
// one notice and, for the users who may, publishing, editing, switching off and on and deleting.
class NotificationsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("notifications");
    static void registerIn(ScreenRegistry &registry);

    explicit NotificationsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // Chooses the attachment file; tests replace it.
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

    // Shows notices as a load would (the benchmark times this).
    void showNotices(const QList<QJsonObject> &notices);
    const QList<QJsonObject> &notices() const { return m_notices; }
    QList<QJsonObject> listed() const; // the filtered list, every page
    NotificationReadState *readState() const { return m_read; }
    int unreadCount() const;
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    QString notice() const; // the success notice shown now

    PageHeader *header() const { return m_header; }
    QLabel *bellCount() const { return m_bellCount; }
    QPushButton *markAllButton() const { return m_markAll; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *refreshButton() const { return m_refresh; }
    QComboBox *readFilter() const { return m_readFilter; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *audienceFilter() const { return m_audienceFilter; }
    QListView *listView() const { return m_list; }
    NotificationListModel *model() const { return m_model; }
    ListStateStack *listStates() const { return m_states; }
    Pagination *pagination() const { return m_pages; }
    QLabel *offlineNote() const { return m_offlineNote; }
    ComposeNoticeDialog *composeDialog() const { return m_compose; }
    EditNoticeDialog *editDialog() const { return m_edit; }
    NoticeDetailsDialog *detailsDialog() const { return m_details; }

public Q_SLOTS:
    void refresh();
    void openNotice(const QJsonObject &notice);
    void openCompose();
    void markAllRead();

Q_SIGNALS:
    void noticesLoaded();
    // A write went through (sent or queued) or was refused.
    void writeFinished(bool ok);

private:
    QWidget *buildFilters();
    QWidget *buildList();
    void connectDialogs();
    void applyFilters(bool toFirstPage);
    void showCounts();
    void setNotice(const QString &text);
    // A notice about a write kept on this computer follows it to its end.
    void followQueued(const RunResult &result, const QString &queuedText, const QString &sentText);
    void showAlert(const QString &message);
    void ask(const QString &question, std::function<void()> yes);
    void replaceNotice(const QJsonObject &notice);
    // The notices as answered with the queue's writes for them laid over (see kit/QueuedInList.h).
    void showQueued();
    bool mayManage(const QJsonObject &notice) const;
    QJsonObject user() const;

    QCoro::Task<void> load(bool quiet);
    QCoro::Task<void> publish(QJsonObject announcement, QString file);
    QCoro::Task<void> saveEdit(QString id, QJsonObject edit);
    QCoro::Task<void> switchStatus(QJsonObject notice);
    QCoro::Task<void> remove(QJsonObject notice);
    void openAttachment(const QString &url);

    ScreenContext m_context;
    NotificationReadState *m_read;
    NotificationListModel *m_model;
    LatestRequest m_guard;
    QList<QJsonObject> m_served;  // as the service or the offline copy answered
    QList<QJsonObject> m_notices; // m_served with the writes still on this computer
    notices::Filter m_filter;
    int m_page = 1;
    int m_pageSize = 10;
    bool m_scrollToTopOnLoad = false;
    bool m_loading = true;
    std::function<QString()> m_chooseFile;

    PageHeader *m_header = nullptr;
    QLabel *m_bellCount = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_refresh = nullptr;
    QWidget *m_noticeBox = nullptr;
    QLabel *m_noticeText = nullptr;
    QLabel *m_offlineNote = nullptr;
    ErrorBanner *m_error = nullptr;
    QComboBox *m_readFilter = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_audienceFilter = nullptr;
    QListView *m_list = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
    ComposeNoticeDialog *m_compose = nullptr;
    EditNoticeDialog *m_edit = nullptr;
    NoticeDetailsDialog *m_details = nullptr;
};

} // namespace korvex
