#pragma once

#include "shell/LeaveGuard.h"
#include "shell/ScreenContext.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace korvex {

class ResultsOverviewView;
class ScoreSheetView;
class ScreenRegistry;

// The content of the `results` and `assessment` tabs. It follows the active tab: a tab whose params
// carry a `subjectClassId` shows that allocation's score sheet; any other shows the results overview.
// Unsaved marks on the sheet are asked about before they are lost: by the workspace when the tabs
// change (LeaveGuard), and by the screen itself when it is used without a workspace.
class ResultsScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("results");
    enum class Mode { Overview, ScoreSheet };

    static void registerIn(ScreenRegistry &registry);

    explicit ResultsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    ScoreSheetView *scoreSheet() const { return m_sheet; }
    ResultsOverviewView *overview() const { return m_overview; }
    // The question shown while another sheet waits for an answer about unsaved marks, or null.
    QMessageBox *pendingQuestion() const { return m_question; }

    // The subjectClassId of a tab's params, empty when there is none.
    static QString subjectClassIdOf(const QJsonValue &params);

    bool hasUnsavedWork() const override;
    QString unsavedWorkSummary() const override;
    void discardUnsavedWork() override;
    // The marks survive a move to the overview; not the closing of the sheet's tab nor another sheet.
    bool keepsUnsavedWork(const TabChange &change) const override;
    bool canSaveUnsavedWork() const override { return true; }
    QCoro::Task<bool> saveUnsavedWork() override;

public Q_SLOTS:
    void followActiveTab();

Q_SIGNALS:
    void modeChanged(korvex::ResultsScreen::Mode mode);

private:
    void showSheet(const QString &subjectClassId);
    void showOverview();
    void askBeforeLeaving(const QString &nextId);

    ScreenContext m_context;
    QStackedWidget *m_stack;
    ResultsOverviewView *m_overview;
    bool m_overviewLoaded = false;
    ScoreSheetView *m_sheet;
    Mode m_mode = Mode::Overview;
    QPointer<QMessageBox> m_question;
};

} // namespace korvex
