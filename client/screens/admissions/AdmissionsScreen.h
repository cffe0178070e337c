#pragma once

#include "kit/LatestRequest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class AcceptanceLetterDialog;
class ApiClient;
class ApplicantTableModel;
class CycleTableModel;
class DeclineDialog;
class DossierDialog;
class ErrorBanner;
class ListStateStack;
class MutationQueue;
class NewCycleDialog;
class Pagination;
class SchoolStore;
class ScreenRegistry;
class SessionStore;
struct ScreenContext;

// Admission cycles and their applicants (tab "admission"): opening, closing and reopening cycles,
// reviewing each application's dossier, accepting or declining it, and the acceptance letter. Every
// write goes through the mutation queue.
class AdmissionsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("admission");
    enum class View { Cycles, Applicants };

    static void registerIn(ScreenRegistry &registry);

    struct Services {
        ApiClient *api = nullptr;
        MutationQueue *queue = nullptr;
        SessionStore *session = nullptr;
        SchoolStore *school = nullptr;
    };

    explicit AdmissionsScreen(Services services, QWidget *parent = nullptr);
    AdmissionsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    View view() const { return m_view; }
    bool isLoadingCycles() const { return m_loadingCycles; }
    bool isLoadingApplications() const { return m_loadingApplications; }
    bool isBusy() const { return m_busy; }
    const QJsonArray &cycles() const { return m_cycles; }
    const QJsonArray &applications() const { return m_applications; }
    QString chosenCycle() const { return m_cycleId; }
    QString errorMessage() const;
    QString statusFilter() const { return m_status; }

    CycleTableModel *cycleModel() const { return m_cycleModel; }
    ApplicantTableModel *applicantModel() const { return m_applicantModel; }
    QPushButton *cyclesViewButton() const { return m_cyclesButton; }
    QPushButton *applicantsViewButton() const { return m_applicantsButton; }
    QLineEdit *searchField() const { return m_search; }
    NewCycleDialog *newCycleDialog() const { return m_newCycle; }
    DossierDialog *dossier() const { return m_dossier; }
    DeclineDialog *declineDialog() const { return m_decline; }
    AcceptanceLetterDialog *letter() const { return m_letter; }
    ListStateStack *cyclesState() const { return m_cyclesState; }
    ListStateStack *applicantsState() const { return m_applicantsState; }

public Q_SLOTS:
    void setView(View view);
    void viewApplicants(const QString &cycleId);
    void toggleCycle(const QJsonObject &cycle);
    void setStatusFilter(const QString &status);
    void openDossier(const QJsonObject &application);
    void openLetter(const QJsonObject &application);
    void approve(const QJsonObject &application);
    void askDecline(const QJsonObject &application);
    void refresh();

Q_SIGNALS:
    void cyclesLoaded();
    void applicationsLoaded();
    void writeFinished();

private:
    void build();
    QWidget *buildCycles();
    QWidget *buildApplicants();
    QCoro::Task<void> loadCycles(bool quiet);
    QCoro::Task<void> loadSessions();
    QCoro::Task<void> loadApplications();
    QCoro::Task<void> createCycle(QJsonObject payload);
    QCoro::Task<void> sendCycleStatus(QString path, QString cycleId);
    QCoro::Task<void> decide(QJsonObject application, QString status, QString notes);
    void refreshApplicants();
    void refreshViewButtons();
    void setError(const QString &text);

    Services m_services;
    View m_view = View::Cycles;
    QJsonArray m_cycles, m_sessions, m_applications;
    QString m_cycleId;
    QString m_status = QStringLiteral("all");
    bool m_loadingCycles = true;
    bool m_loadingApplications = false;
    bool m_busy = false;
    LatestRequest m_applicationsGuard;

    ErrorBanner *m_error = nullptr;
    QPushButton *m_cyclesButton = nullptr;
    QPushButton *m_applicantsButton = nullptr;
    QStackedWidget *m_pages = nullptr;
    CycleTableModel *m_cycleModel = nullptr;
    ApplicantTableModel *m_applicantModel = nullptr;
    QTableView *m_cycleTable = nullptr;
    QTableView *m_applicantTable = nullptr;
    ListStateStack *m_cyclesState = nullptr;
    ListStateStack *m_applicantsState = nullptr;
    Pagination *m_cyclePages = nullptr;
    Pagination *m_applicantPages = nullptr;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_filterButtons;
    NewCycleDialog *m_newCycle = nullptr;
    DossierDialog *m_dossier = nullptr;
    DeclineDialog *m_decline = nullptr;
    AcceptanceLetterDialog *m_letter = nullptr;
};

} // namespace korvex
