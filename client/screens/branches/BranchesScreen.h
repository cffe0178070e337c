#pragma once

#include "BranchRecords.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvex {

class BranchCard;
class BranchDialog;
class CardGrid;
class ErrorBanner;
class ListStateStack;
class OfflineBanner;
class PageHeader;
class Pagination;
class ScreenRegistry;
namespace adminui {
class StatCard;
}

// The campuses of the school, a page at a time, paged and searched by the service. Adding, editing,
// deleting and making a campus the main one go through the mutation queue and are followed by a
// quiet reload. Only the newest load may draw, so a slow answer to an older search is dropped.
class BranchesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("branches");
    static constexpr int kSearchPauseMs = 450;
    static void registerIn(ScreenRegistry &registry);

    explicit BranchesScreen(const ScreenContext &context, QWidget *parent = nullptr,
                            int searchPauseMs = kSearchPauseMs);

    const QList<branches::Branch> &branchList() const { return m_page.branches; }
    int total() const { return m_page.total; }
    int page() const { return m_pageNumber; }
    int pageSize() const { return m_pageSize; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    QString showingText() const;
    // How many answers came back after a newer load had started, and were dropped.
    int droppedAnswers() const { return m_dropped; }
    QList<BranchCard *> cards() const;

    PageHeader *header() const { return m_header; }
    QPushButton *syncButton() const { return m_sync; }
    QPushButton *addButton() const { return m_add; }
    QLineEdit *searchField() const { return m_search; }
    Pagination *pagination() const { return m_pages; }
    ListStateStack *listStates() const { return m_states; }
    OfflineBanner *offlineBanner() const { return m_offline; }
    adminui::StatCard *campusesCard() const { return m_campuses; }
    adminui::StatCard *studentsCard() const { return m_students; }
    adminui::StatCard *staffCard() const { return m_staff; }
    BranchDialog *dialog() const { return m_dialog; }

public Q_SLOTS:
    void syncQuietly();
    void openAdd();
    void openEdit(const branches::Branch &branch);
    void confirmDelete(const branches::Branch &branch);
    void makeMain(const branches::Branch &branch);

Q_SIGNALS:
    void pageLoaded();
    void writeFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTotals();
    QWidget *buildSearch();
    void showPage();
    void layQueued();
    void startLoad(bool quiet);
    void showAlert(const QString &message);
    QCoro::Task<void> load(bool quiet);
    // Counts the school's campuses over its whole list, apart from the page and search shown.
    void refreshSummary();
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> save(MutationDescriptor descriptor, bool fromDialog, QString fallback);

    ScreenContext m_context;
    branches::BranchPage m_page; // its branches with the writes kept on this computer laid over them
    QJsonArray m_answered;       // the page's branches as the service or the offline copy answered
    bool m_showsQueued = false;  // the cards show writes kept on this computer
    int m_pageNumber = 1;
    int m_pageSize = 9;
    bool m_loading = true;
    LatestRequest m_loads;
    int m_dropped = 0;
    QString m_appliedSearch;
    std::optional<branches::CampusCount> m_summary;
    LatestRequest m_summaryLoads;

    PageHeader *m_header = nullptr;
    QPushButton *m_sync = nullptr;
    QPushButton *m_add = nullptr;
    adminui::StatCard *m_campuses = nullptr;
    adminui::StatCard *m_students = nullptr;
    adminui::StatCard *m_staff = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_showing = nullptr;
    QTimer *m_searchPause = nullptr;
    ErrorBanner *m_error = nullptr;
    OfflineBanner *m_offline = nullptr;
    QLabel *m_approximate = nullptr;
    CardGrid *m_grid = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
    BranchDialog *m_dialog = nullptr;
};

} // namespace korvex
