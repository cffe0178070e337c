#pragma once

#include "AttendanceRecords.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "kit/PrintDocument.h"
#include "shell/LeaveGuard.h"

#include <QDate>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class LocalStorage;

class ApiClient;
class AttendanceRegisterModel;
class AttendanceRegisterView;
class AttendanceSummaryModel;
class BarChart;
class DateField;
class EmptyState;
class ErrorBanner;
class ListStateStack;
class MutationQueue;
class NoticeBanner;
class OfflineBanner;
class OfflineCache;
class PageFrame;
class ScreenRegistry;
class SessionStore;
struct ScreenContext;

// The daily class register (tab "attendance"): management takes any arm's register, everybody else
// those of the arms they are form master of. The register is marked with the mouse or the keyboard
// and saved through the mutation queue, so a register taken without a network reaches the service
// when the connection is back. Offline, an exact saved copy of the register is shown; failing that,
// an empty register is built from the saved student list. The summary shows each student's counts
// and rate over a range of days. Marks not saved yet are asked about before the screen goes away.
class AttendanceScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("attendance");
    // Local storage key (+ the user's id) of the class, view and day shown when the screen went.
    static inline const QString kShownKeyPrefix = QStringLiteral("korvex-attendance-shown:");
    enum class View { Register, Summary };

    static void registerIn(ScreenRegistry &registry);

    struct Services {
        ApiClient *api = nullptr;
        MutationQueue *queue = nullptr;
        OfflineCache *cache = nullptr;
        SessionStore *session = nullptr;
        LocalStorage *storage = nullptr; // where set-aside marks are kept; none: this run only
    };

    explicit AttendanceScreen(Services services, QWidget *parent = nullptr);
    AttendanceScreen(const ScreenContext &context, QWidget *parent = nullptr);
    ~AttendanceScreen() override;

    bool isManagement() const { return m_management; }
    const QJsonArray &arms() const { return m_arms; }
    bool armsLoaded() const { return m_armsLoaded; }
    QString chosenArm() const { return m_armId; }
    View view() const { return m_view; }
    QDate registerDate() const { return m_date; }
    attendance::Range summaryRange() const { return m_range; }
    const attendance::Register &loadedRegister() const { return m_register; }
    bool isRegisterLoading() const { return m_registerLoading; }
    bool isSummaryLoading() const { return m_summaryLoading; }
    bool isSaving() const { return m_saving; }
    bool isTaken() const { return m_register.taken; }
    QString errorMessage() const;
    QString notice() const;
    // The notice's kind: "good" (saved), "waiting" (kept on this computer), "bad" (refused).
    QString noticeTone() const;
    QString statusLineText() const;
    QString partialWarning() const;

    AttendanceRegisterModel *registerModel() const { return m_registerModel; }
    AttendanceRegisterView *registerTable() const { return m_registerTable; }
    AttendanceSummaryModel *summaryModel() const { return m_summaryModel; }
    QComboBox *classChoice() const { return m_classChoice; }
    DateField *dateField() const { return m_dateField; }
    DateField *fromField() const { return m_fromField; }
    DateField *toField() const { return m_toField; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *markAllButton() const { return m_markAllButton; }
    QPushButton *reloadButton() const { return m_reloadButton; }
    QPushButton *registerViewButton() const { return m_registerViewButton; }
    QPushButton *summaryViewButton() const { return m_summaryViewButton; }
    QPushButton *printSummaryButton() const { return m_printSummaryButton; }
    QPushButton *exportSummaryButton() const { return m_exportSummaryButton; }
    // The summary shown, as the document "Print summary" prints.
    PrintDocument summaryDocument() const;
    OfflineBanner *offlineBanner() const { return m_offlineBanner; }
    ListStateStack *registerState() const { return m_registerState; }
    ListStateStack *summaryState() const { return m_summaryState; }
    EmptyState *pageEmptyState() const { return m_pageEmpty; }
    bool registerCardShown() const;
    BarChart *summaryChart() const { return m_chart; }

    bool hasUnsavedWork() const override;
    QString unsavedWorkSummary() const override;
    void discardUnsavedWork() override;
    bool canSaveUnsavedWork() const override { return true; }
    bool openKeptDraft(const QString &key) override;
    QCoro::Task<bool> saveUnsavedWork() override { return saveNow(); }
    // Saves as the save button does; the answer says whether the register was sent or kept on this
    // computer (false when a student is unmarked or the service refused it).
    QCoro::Task<bool> saveNow();

public Q_SLOTS:
    void chooseArm(const QString &armId);
    void setView(View view);
    void setRegisterDate(const QDate &date);
    void setSummaryFrom(const QDate &from);
    void setSummaryTo(const QDate &to);
    void reloadRegister();
    void markAllPresent();
    void save();

Q_SIGNALS:
    void armsReady();
    void registerLoaded();
    void summaryLoaded();
    void saveFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fitRegister();
    void revealCurrentStudent();
    QWidget *buildChoiceBar();
    QWidget *buildRegisterCard();
    QWidget *buildSummaryCard();
    void printSummary();
    void exportSummary();
    QCoro::Task<void> loadArms();
    QCoro::Task<void> loadRegister(bool quiet = false);
    // A write of this class's register for this day waits (or was refused) in the queue.
    bool isQueued(const QString &armId, const QString &date) const;
    QCoro::Task<void> loadSummary();
    QCoro::Task<bool> sendRegister();
    BasedOn basedOn() const;
    void showRegister(attendance::Register reg, bool unsaved);
    void refreshPage();
    void showPage(QWidget *page);
    void refreshRegisterFace();
    void refreshCounts();
    void refreshChart();
    void setError(const QString &text);
    void setNotice(const QString &text, const QString &tone = QStringLiteral("good"));
    void followQueued(const QString &localId, const QString &queuedText, const QString &sentText);
    void keepDraft();
    QString shownKey() const;
    void keepShown();
    bool restoreShown();
    void openRequestedArm();
    void openPendingDraft();
    QString draftKey() const;
    QString userId() const;

    Services m_services;
    bool m_management = false;
    QJsonArray m_arms;
    bool m_armsLoaded = false;
    QString m_requestedArm; // a class asked for before the classes were in
    QString m_armId;
    View m_view = View::Register;
    QDate m_date;
    attendance::Range m_range;
    attendance::Register m_register;
    QString m_registerKey; // arm and day of the rows shown
    QString m_pendingDraft; // a kept draft to open once the classes are in
    bool m_registerLoading = false;
    bool m_summaryLoading = false;
    bool m_summaryLoaded = false;
    bool m_saving = false;
    LatestRequest m_registerGuard;
    LatestRequest m_summaryGuard;

    ErrorBanner *m_error = nullptr;
    NoticeBanner *m_notice = nullptr;
    QComboBox *m_classChoice = nullptr;
    QPushButton *m_registerViewButton = nullptr;
    QPushButton *m_summaryViewButton = nullptr;
    QPushButton *m_printSummaryButton = nullptr;
    QPushButton *m_exportSummaryButton = nullptr;
    QWidget *m_dateBox = nullptr;
    QWidget *m_rangeBox = nullptr;
    DateField *m_dateField = nullptr;
    DateField *m_fromField = nullptr;
    DateField *m_toField = nullptr;
    PageFrame *m_frame = nullptr;
    QStackedWidget *m_page = nullptr;
    QWidget *m_loadingClasses = nullptr;
    EmptyState *m_pageEmpty = nullptr;
    QWidget *m_registerCard = nullptr;
    QWidget *m_summaryCard = nullptr;
    OfflineBanner *m_offlineBanner = nullptr;
    QLabel *m_partialLabel = nullptr;
    QLabel *m_builtFromLabel = nullptr;
    ListStateStack *m_registerState = nullptr;
    QLabel *m_statusLine = nullptr;
    QPushButton *m_reloadButton = nullptr;
    QPushButton *m_markAllButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    AttendanceRegisterModel *m_registerModel = nullptr;
    AttendanceRegisterView *m_registerTable = nullptr;
    ListStateStack *m_summaryState = nullptr;
    AttendanceSummaryModel *m_summaryModel = nullptr;
    QTableView *m_summaryTable = nullptr;
    BarChart *m_chart = nullptr;
};

} // namespace korvex
