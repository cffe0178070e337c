#pragma once

#include "StudentPrompts.h"

#include "data/JsonRows.h"
#include "data/MutationQueue.h"
#include "kit/SignInCredential.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

class QResizeEvent;

namespace korvex {

class ApiClient;
class BulkAdmissionDialog;
class CredentialsDialog;
class EditStudentDialog;
class EmptyState;
class EnrolStudentDialog;
class ErrorBanner;
class GraduationDialog;
class LoadingState;
class OfflineCache;
class PageHeader;
class Pagination;
class PromotionDialog;
class SchoolStore;
class ScreenRegistry;
class StudentProfileDialog;
class StudentTableModel;
class StudentTableView;
class SyncService;
struct ScreenContext;

// The school's student directory (tab "students"): the list with search, filters and paging, and
// from it enrolment, editing, the status switch, the portal password reset, the profile, the
// roster export, and the bulk admission, promotion and graduation dialogs.
//
// It holds nothing between visits: every opening loads the lists again. Every write but the
// password reset goes through the mutation queue, so it is kept on this computer when the service
// cannot be reached; the reset needs the service and is refused offline.
class StudentsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSnapshotKey = QStringLiteral("students_list");
    static inline const QString kScreenName = QStringLiteral("students");

    // Serves the tab "students".
    static void registerIn(ScreenRegistry &registry);

    struct Services {
        ApiClient *api = nullptr;
        MutationQueue *queue = nullptr;
        SchoolStore *school = nullptr;
        OfflineCache *cache = nullptr;
        // Its sync-down passes refresh a directory shown from this computer's copy (may be null).
        SyncService *sync = nullptr;
    };

    explicit StudentsScreen(Services services, QWidget *parent = nullptr);
    StudentsScreen(const ScreenContext &context, QWidget *parent = nullptr);
    ~StudentsScreen() override;

    // Replaces the alerts and questions (tests).
    void setPrompts(StudentPrompts prompts) { m_prompts = std::move(prompts); }

    // The first load (students, classes and sessions); called once when the screen is built.
    QCoro::Task<void> open();
    // Loads the students again, leaving the table in place.
    QCoro::Task<void> reload();

    // State, for the dialogs and tests.
    // The service's list as loaded (decoded from the compact copy the screen holds).
    QJsonArray students() const { return m_students.toArray(); }
    const QJsonArray &arms() const { return m_arms; }
    const QJsonArray &sessions() const { return m_sessions; }
    bool showsCachedData() const { return m_cached; }
    QString loadError() const;
    // "Showing <n> of <N> students. …" while the directory holds fewer students than the service
    // announced; empty when it holds them all.
    QString partialText() const;
    // The number of students the service announced (at least those loaded).
    int totalStudents() const { return m_total; }
    QString notice() const;
    bool isLoading() const { return m_loading; }

    StudentTableModel *model() const { return m_model; }
    StudentTableView *table() const { return m_table; }
    Pagination *pagination() const { return m_pagination; }
    PageHeader *header() const { return m_header; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *classFilter() const { return m_classFilter; }
    QComboBox *genderFilter() const { return m_genderFilter; }
    QFrame *cachedBanner() const { return m_cachedBanner; }
    QFrame *partialBanner() const { return m_partialBanner; }
    QFrame *credentialsNotice() const { return m_credentialsBox; }
    QPushButton *showCredentialsButton() const { return m_showCredentials; }
    EmptyState *emptyState() const { return m_empty; }
    QPushButton *headerButton(const QString &text) const;

    // The dialogs are built on first use, with what the screen has loaded by then.
    EnrolStudentDialog *enrolDialog() const { return dialogs()->m_enrol; }
    EditStudentDialog *editDialog() const { return dialogs()->m_edit; }
    StudentProfileDialog *profileDialog() const { return dialogs()->m_profile; }
    BulkAdmissionDialog *bulkDialog() const { return dialogs()->m_bulk; }
    GraduationDialog *graduationDialog() const { return dialogs()->m_graduation; }
    PromotionDialog *promotionDialog() const { return dialogs()->m_promotion; }
    CredentialsDialog *credentialsDialog() const { return dialogs()->m_credentials; }
    bool areDialogsBuilt() const { return m_enrol; }

public Q_SLOTS:
    void openEnrol();
    void openEdit(const QJsonObject &student);
    void openProfile(const QJsonObject &student);
    void openBulkUpload();
    void openPromotion();
    void openGraduation();
    void exportRoster();
    void toggleStatus(const QJsonObject &student);
    void resetPassword(const QJsonObject &student);
    void dismissNotice();
    // Opens the credentials dialog on the sign-in details of students whose queued enrolment was sent.
    void showReplayedCredentials();

Q_SIGNALS:
    // A load of the students finished (shown, from the snapshot, or failed).
    void studentsLoaded();
    // A write started from the screen itself (status switch, password reset) finished.
    void actionFinished();

protected:
    // Below this width the header's actions stand under its title, so the page fits the smallest window.
    static constexpr int kNarrowWidth = 960;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildFilters(QWidget *parent);
    void wireDialogs();
    // Builds the dialogs when they do not exist yet; this screen, for the accessors above.
    StudentsScreen *dialogs() const;
    // Hands the dialogs what has been loaded so far.
    void feedDialogs();
    QCoro::Task<void> loadStudents(bool initial);
    QCoro::Task<void> loadClasses();
    QCoro::Task<void> loadSessions();
    QCoro::Task<void> sendStatus(QJsonObject student);
    QCoro::Task<void> sendPasswordReset(QJsonObject student);
    void showStudents();
    void setStudents(const QJsonArray &students, bool cached, const QString &error, int total = 0);
    void setNotice(const QString &text);
    // A student whose enrolment still waits on this computer has no id at the service to write to:
    // says so and answers true.
    bool refusedAsWaiting(const QJsonObject &student);
    void showCredentials(const QList<SignInCredential> &credentials);
    void closeDialogs();
    void refreshBody();
    void refreshFilters();
    void onEnrolled(const RunOutcome &outcome, const QString &fallbackName, const QString &registrationNumber);
    void onImported(const RunOutcome &outcome, int rowsSent);
    void onGraduated(const RunOutcome &outcome, int count);
    void onPromoted(const RunOutcome &outcome, int sent, const QString &target);
    // Says the write was kept on this computer, and follows it to its end.
    void followQueued(const RunOutcome &outcome, const QString &queuedText, const QString &sentText);
    void quietReload();
    void refreshCredentialsNotice();
    // Turns the loaded lists into their compact form a slice at a time, after the first rows are shown.
    void compactLoaded();

    Services m_services;
    StudentPrompts m_prompts = StudentPrompts::platform();
    // Held compactly once the screen is shown (compactLoaded), shared with the table's model.
    JsonRows m_students;
    QJsonArray m_arms;
    QJsonArray m_sessions;
    bool m_cached = false;
    int m_total = 0;
    bool m_loading = false;
    bool m_mayWrite = true; // the signed-in role may change students (the profile offers the reset)
    bool m_loaded = false;
    int m_loadSeq = 0;
    QSet<QString> m_statusInFlight;
    bool m_resetInFlight = false;
    bool m_armsLoaded = false;     // the classes have been read (for dialogs built later)
    bool m_sessionsLoaded = false; // the sessions have been read
    bool m_showsQueued = false;    // the table shows writes kept on this computer
    bool m_studentsShown = false;  // setStudents has run
    bool m_replayedSinceLoad = false; // a queued students write reached the service since the last load

    PageHeader *m_header = nullptr;
    QFrame *m_cachedBanner = nullptr;
    QFrame *m_partialBanner = nullptr;
    QLabel *m_partialText = nullptr;
    QFrame *m_credentialsBox = nullptr;
    QLabel *m_credentialsText = nullptr;
    QPushButton *m_showCredentials = nullptr;
    QFrame *m_noticeBox = nullptr;
    QLabel *m_noticeText = nullptr;
    ErrorBanner *m_error = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_classFilter = nullptr;
    QComboBox *m_genderFilter = nullptr;
    QStackedWidget *m_body = nullptr;
    LoadingState *m_loadingState = nullptr;
    EmptyState *m_empty = nullptr;
    StudentTableModel *m_model = nullptr;
    StudentTableView *m_table = nullptr;
    Pagination *m_pagination = nullptr;

    EnrolStudentDialog *m_enrol = nullptr;
    EditStudentDialog *m_edit = nullptr;
    StudentProfileDialog *m_profile = nullptr;
    BulkAdmissionDialog *m_bulk = nullptr;
    GraduationDialog *m_graduation = nullptr;
    PromotionDialog *m_promotion = nullptr;
    CredentialsDialog *m_credentials = nullptr;
    QList<QPushButton *> m_writeActions; // hidden for a role that may not change students
    QTimer *m_compaction = nullptr;
};

} // namespace korvex
