#pragma once

#include <optional>

#include "kit/LatestRequest.h"
#include "kit/PrintDocument.h"
#include "shell/LeaveGuard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace korvex {

class LocalStorage;

class AddPeriodDialog;
class ApiClient;
class ErrorBanner;
class LoadingState;
class MutationQueue;
class NoticeBanner;
class SchoolStore;
class ScreenRegistry;
class SessionStore;
class TimetableGrid;
struct ScreenContext;

// The weekly timetable of one class arm for a session and term (tab "timetable"). The four choices
// load the timetable (one load for each choice the user makes; an answer to an older choice is
// dropped); periods are added and removed on this computer and the whole list is saved in one write
// through the mutation queue. Periods added or removed and not saved are asked about before the
// screen goes away.
class TimetableScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("timetable");

    static void registerIn(ScreenRegistry &registry);

    struct Services {
        ApiClient *api = nullptr;
        MutationQueue *queue = nullptr;
        SchoolStore *school = nullptr;
        SessionStore *session = nullptr;
        LocalStorage *storage = nullptr; // where set-aside edits are kept; none: this run only
    };

    explicit TimetableScreen(Services services, QWidget *parent = nullptr);
    TimetableScreen(const ScreenContext &context, QWidget *parent = nullptr);
    ~TimetableScreen() override;

    bool isReady() const { return m_ready; } // the lookups are in and the first choice was made
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isDirty() const { return m_dirty; }
    // Whether the shown list is the class's timetable as the service holds it (or none yet), so that
    // saving it cannot overwrite periods this computer never saw.
    bool isKnown() const { return m_known; }
    const QJsonArray &periods() const { return m_periods; }
    const QJsonArray &subjects() const { return m_subjects; }
    QString sessionId() const { return m_sessionId; }
    QString termId() const { return m_termId; }
    QString sectionId() const { return m_sectionId; }
    QString armId() const { return m_armId; }
    QString errorMessage() const;
    QString notice() const;

    QComboBox *sectionChoice() const { return m_sectionChoice; }
    QComboBox *armChoice() const { return m_armChoice; }
    QComboBox *sessionChoice() const { return m_sessionChoice; }
    QComboBox *termChoice() const { return m_termChoice; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    AddPeriodDialog *addDialog() const { return m_addDialog; }
    TimetableGrid *grid() const { return m_grid; }

    bool hasUnsavedWork() const override;
    QString unsavedWorkSummary() const override;
    void discardUnsavedWork() override;
    bool canSaveUnsavedWork() const override { return true; }
    bool openKeptDraft(const QString &key) override;
    QCoro::Task<bool> saveUnsavedWork() override { return saveNow(); }
    // Saves as "Save Timetable" does; the answer says whether the list was sent or kept on this
    // computer (false when it cannot be saved now or the service refused it).
    QCoro::Task<bool> saveNow();

    // The printed schedule: every class of the chosen section, its week on an A4 landscape page of its
    // own, as text; the chosen class as shown, unsaved edits included.
    QCoro::Task<PrintDocument> printDocument();
    QCoro::Task<bool> printToPdf(QString path);

public Q_SLOTS:
    void chooseSection(const QString &id);
    void chooseArm(const QString &id);
    QJsonObject chosenSession() const;
    void chooseSession(const QString &id);
    void chooseTerm(const QString &id);
    void reload();
    void openAddPeriod();
    void removePeriod(int position);
    void save();
    void print();
    void printPrepared(const PrintDocument &doc);

Q_SIGNALS:
    void timetableLoaded();
    void saveFinished();

private:
    void build();
    QWidget *buildChoices();
    QCoro::Task<void> open();
    QCoro::Task<void> loadSubjects();
    QCoro::Task<void> loadTimetable();
    QCoro::Task<bool> sendTimetable();
    void refillArms();
    void refillCombos();
    void setPeriods(const QJsonArray &periods, bool dirty);
    void refreshButtons();
    void setError(const QString &text);
    void setNotice(const QString &text);
    QString draftKey() const;
    void openPendingDraft();
    QString m_pendingDraft; // a kept draft to open once the choices are in
    // Edits set aside unsaved: kept on local storage under their timetable's key (user first).
    void keepEdits(const QString &key, const QJsonArray &periods);
    std::optional<QJsonArray> takeEdits(const QString &key);
    void dropEdits(const QString &key);
    // The keys of this user's set-aside edits other than the timetable on screen.

    Services m_services;
    QJsonArray m_sessions, m_terms, m_sections, m_allArms, m_subjects;
    QString m_sessionId, m_termId, m_sectionId, m_armId;
    QJsonArray m_periods;
    QString m_periodsKey; // the choices the shown periods belong to
    bool m_mayManage = true; // the signed-in role may change and save timetables
    bool m_ready = false;
    bool m_loading = false;
    bool m_saving = false;
    bool m_dirty = false;
    bool m_known = false;
    LatestRequest m_timetableGuard;
    LatestRequest m_subjectGuard;

    ErrorBanner *m_error = nullptr;
    NoticeBanner *m_notice = nullptr;
    QComboBox *m_sectionChoice = nullptr;
    QComboBox *m_armChoice = nullptr;
    QComboBox *m_sessionChoice = nullptr;
    QComboBox *m_termChoice = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QStackedWidget *m_body = nullptr;
    LoadingState *m_loadingState = nullptr;
    TimetableGrid *m_grid = nullptr;
    AddPeriodDialog *m_addDialog = nullptr;
    QTimer *m_savedTimer = nullptr;
    bool m_savedOnThisComputer = false; // the last save was queued, not sent
};

} // namespace korvex
