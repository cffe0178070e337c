#pragma once

#include "kit/CardGrid.h"
#include "screens/academic-common/AcademicRecords.h"

#include "data/ApiTypes.h"
#include "data/MutationDescriptor.h"
#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class AddSectionDialog;
class AddSessionDialog;
class AddTermDialog;
class ErrorBanner;
class FormModal;
class ListStateStack;
class PageHeader;
class Pagination;
class ScreenRegistry;
class SessionTableModel;
class TermTableModel;

// The school's academic frame: sessions, the terms inside them and the school's sections, their
// creation and which session and term are active. One screen serves the tabs session, term and
// section and shows the view of whichever is active.
class AcademicSetupScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { Sessions, Terms, Sections };
    static inline const QString kScreenName = QStringLiteral("academic-setup");
    static constexpr int kSectionPageSize = 8;

    static void registerIn(ScreenRegistry &registry);
    // The view a tab id asks for; none for ids of other screens.
    static std::optional<View> viewForTab(const QString &tabId);

    explicit AcademicSetupScreen(const ScreenContext &context, QWidget *parent = nullptr);

    View view() const { return m_view; }
    void setView(View view);
    QString errorMessage() const;
    bool isRefreshing() const { return m_refreshing > 0; }

    const QList<AcademicSession> &sessions() const;
    const QList<AcademicTerm> &terms() const;
    const QList<SchoolSection> &sections() const { return m_sections; }

    // Parts the tests and the screenshots reach.
    PageHeader *header() const { return m_header; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *viewButton(View view) const;
    QTableView *sessionTable() const { return m_sessionTable; }
    QTableView *termTable() const { return m_termTable; }
    ListStateStack *listStates(View view) const;
    Pagination *pagination(View view) const;
    AddSessionDialog *sessionDialog() const { return m_sessionDialog; }
    AddTermDialog *termDialog() const { return m_termDialog; }
    AddSectionDialog *sectionDialog() const { return m_sectionDialog; }
    QWidget *sectionGrid() const { return m_sectionGrid; }

public Q_SLOTS:
    void refresh();
    void openCreateDialog();
    void activateSessionAt(int row);
    void activateTermAt(int row);

Q_SIGNALS:
    // A list finished loading (after its state and the view were updated).
    void sessionsLoaded();
    void termsLoaded();
    void sectionsLoaded();
    // A write went through (sent or queued) or was refused.
    void writeFinished(bool ok);

private:
    void buildHeader();
    QWidget *buildSwitch();
    QWidget *buildSessionsView();
    QWidget *buildTermsView();
    QWidget *buildSectionsView();
    // giveWay: the columns hidden, first to last, while the others would not fit the table's width.
    QWidget *buildTableView(QTableView *table, Pagination *pagination, const QList<int> &giveWay);
    void connectDialogs();
    void updateHeading();
    void updateCounts();
    void showSessions();
    void showTerms();
    void showSections();
    void placeSessionActions();
    void placeTermActions();
    void setError(const QString &message);
    void showAlert(const QString &message);

    void reloadSessions();
    void reloadTerms();
    void reloadSections();
    QCoro::Task<void> loadSessions();
    QCoro::Task<void> loadTerms();
    QCoro::Task<void> loadSections();
    // A create write from one of the dialogs; on success the dialog is cleared and its list reloaded.
    QCoro::Task<void> create(QString path, QJsonObject payload, QPointer<FormModal> dialog, QString fallback,
                             void (AcademicSetupScreen::*reload)());
    QCoro::Task<void> activateSession(AcademicSession session);
    QCoro::Task<void> activateTerm(AcademicTerm term);

    ScreenContext m_context;
    View m_view = View::Sessions;
    QList<SchoolSection> m_sections;
    bool m_mayWrite = true; // the signed-in role may create and activate sessions, terms and sections
    bool m_sessionsLoading = true;
    bool m_termsLoading = true;
    bool m_sectionsLoading = true;
    int m_refreshing = 0;
    int m_sectionPage = 1;
    int m_sectionPageSize = kSectionPageSize;

    PageHeader *m_header = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_sessionsButton = nullptr;
    QPushButton *m_termsButton = nullptr;
    QPushButton *m_sectionsButton = nullptr;
    ErrorBanner *m_error = nullptr;
    QStackedWidget *m_views = nullptr;
    SessionTableModel *m_sessionModel;
    TermTableModel *m_termModel;
    QTableView *m_sessionTable = nullptr;
    QTableView *m_termTable = nullptr;
    ListStateStack *m_sessionStates = nullptr;
    ListStateStack *m_termStates = nullptr;
    ListStateStack *m_sectionStates = nullptr;
    Pagination *m_sessionPages = nullptr;
    Pagination *m_termPages = nullptr;
    Pagination *m_sectionPages = nullptr;
    CardGrid *m_sectionGrid = nullptr;
    AddSessionDialog *m_sessionDialog = nullptr;
    AddTermDialog *m_termDialog = nullptr;
    AddSectionDialog *m_sectionDialog = nullptr;
};

} // namespace korvex
