#pragma once

#include "ActivityRecords.h"

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QDate>
#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace korvex {

class ActivityListModel;
class ErrorBanner;
class ListStateStack;
class PageHeader;
class Pagination;
class ScreenRegistry;

// "School Audit & Activity Logs": one page of the service's log at a time, filtered by module and status
// on the service, searched on this computer, grouped by local day.
class ActivityLogScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("activity_log");
    static void registerIn(ScreenRegistry &registry);

    explicit ActivityLogScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // The day counted as today for "Today" and "Yesterday" (tests fix it).
    void setToday(const QDate &today);
    // Shows a page's entries as an answer would (the benchmark times this).
    void showEntries(const QList<QJsonObject> &entries, int total);

    const QList<QJsonObject> &entries() const { return m_entries; }
    int total() const { return m_total; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;

    QComboBox *moduleFilter() const { return m_module; }
    QComboBox *statusFilter() const { return m_status; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QLabel *offlineNote() const { return m_offlineNote; }
    ActivityListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    ListStateStack *listStates() const { return m_states; }
    Pagination *pagination() const { return m_pages; }

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    void entriesLoaded();

private:
    QWidget *buildFilters();
    void regroup();
    void reload(bool quiet);
    QCoro::Task<void> load(bool quiet);

    ScreenContext m_context;
    ActivityListModel *m_model;
    LatestRequest m_guard;
    QList<QJsonObject> m_entries;
    QDate m_today;
    int m_total = 0;
    int m_page = 1;
    int m_pageSize = 10;
    bool m_loading = true;

    PageHeader *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    ErrorBanner *m_error = nullptr;
    QComboBox *m_module = nullptr;
    QComboBox *m_status = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_totalLabel = nullptr;
    QLabel *m_offlineNote = nullptr;
    QListView *m_list = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
};

} // namespace korvex
