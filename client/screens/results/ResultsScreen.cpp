/*
 * Shows either the results overview or one score sheet in a single stacked widget, chosen by the
 * params of the active tab. Tab store signals and the end of the constructor lead to
 * followActiveTab, which reads the subjectClassId and hands over to showOverview or showSheet.
 * Asking for a different sheet while marks are unsaved stops at a question, and the other sheet is
 * loaded only if the user agrees to discard. The unsaved-work methods answer from the sheet view,
 * which holds the marks.
 */
#include "ResultsScreen.h"

#include "ScoreSheetView.h"
#include "screens/results-overview/ResultsOverviewView.h"

#include "data/Json.h"
#include "data/SchoolStore.h"
#include "kit/EmptyState.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "shell/ScreenFreshness.h"
#include "shell/ScreenRegistry.h"
#include "shell/TabStore.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvex {


void ResultsScreen::registerIn(ScreenRegistry &registry)
{
    // One factory serves two tab names; followActiveTab checks for the same two ids, so a name
    // added here has to be added there.
    registry.add(kScreenName, {u"results"_s, u"assessment"_s},
                 [](const ScreenContext &context, QWidget *parent) { return new ResultsScreen(context, parent); });
}

QString ResultsScreen::subjectClassIdOf(const QJsonValue &params)
{
    // A missing, non-string or blank id comes back as an empty string, which the callers read as
    // "no sheet". An id of " 7 " is trimmed to "7".
    const QJsonValue id = json::member(params, u"subjectClassId"_s);
    return id.isString() ? id.toString().trimmed() : QString();
}

ResultsScreen::ResultsScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_stack(new QStackedWidget(this))
{
    setObjectName(u"resultsScreen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // Both views exist from the start, so a sheet hidden behind the overview keeps its typed
    // marks.
    m_overview = new ResultsOverviewView(context, m_stack);
    m_sheet = new ScoreSheetView(context, m_stack);
    m_stack->addWidget(m_overview);
    m_stack->addWidget(m_sheet);

    // The column count and grading scale may have changed on the service since the last sync.
    if (m_context.school)
        QCoro::connect(m_context.school->fetchSettings(), this, [](int) {});
    if (m_context.tabs) {
        connect(m_context.tabs, &TabStore::activeTabChanged, this, &ResultsScreen::followActiveTab);
        connect(m_context.tabs, &TabStore::tabsChanged, this, &ResultsScreen::followActiveTab);
    }
    // The signals report later changes only, so the tab that is active now is read once by hand.
    followActiveTab();
    ScreenFreshness::watch(this, m_context,
                           {u"/result"_s, u"/subject-class"_s, u"/school-settings"_s, u"/exam-settings"_s},
                           [this](ScreenFreshness::Reason reason) {
                               (void)reason;
                               // Only the visible view is refreshed; showOverview reloads the
                               // overview when it is entered again.
                               if (m_stack->currentWidget() == m_sheet)
                                   m_sheet->reloadQuietly();
                               else
                                   m_overview->reload();
                           });
}

bool ResultsScreen::hasUnsavedWork() const
{
    return m_sheet->hasUnsavedChanges();
}

QString ResultsScreen::unsavedWorkSummary() const
{
    const ScoreSheetData &data = m_sheet->sheet();
    // Subject "Biology" and class "SS1 A" give "The marks typed on the Biology score sheet for SS1
    // A have not been saved."
    const QString of = data.classLabel.isEmpty() ? QString() : u" for "_s + data.classLabel;
    // A sheet the service names no subject for is called "Score Sheet" already.
    const QString subject = data.subjectName.isEmpty() || data.subjectName == u"Score Sheet"_s
                                ? u"this"_s
                                : u"the "_s + data.subjectName;
    return u"The marks typed on %1 score sheet%2 have not been saved."_s.arg(subject, of);
}

void ResultsScreen::discardUnsavedWork()
{
    m_sheet->discardUnsavedChanges();
}

QCoro::Task<bool> ResultsScreen::saveUnsavedWork()
{
    return m_sheet->saveNow();
}

bool ResultsScreen::keepsUnsavedWork(const TabChange &change) const
{
    // Closing is tested first: closing the shown sheet's tab loses the marks even when the next
    // tab is the overview. Otherwise the marks stay if the next tab names no sheet or names this
    // one.
    const QString shown = m_sheet->subjectClassId();
    if (!change.closedId.isEmpty() && subjectClassIdOf(change.closedParams) == shown)
        return false;
    const QString next = subjectClassIdOf(change.nextParams);
    return next.isEmpty() || next == shown;
}

void ResultsScreen::followActiveTab()
{
    if (!m_context.tabs)
        return;
    const Tab *tab = m_context.tabs->activeTab();
    if (!tab || (tab->id != u"results"_s && tab->id != u"assessment"_s))
        return; // another screen's tab: this one is on its way out
    const QString id = subjectClassIdOf(tab->params);
    if (id.isEmpty())
        showOverview();
    else
        showSheet(id);
}

void ResultsScreen::showOverview()
{
    // The sheet stays as it is, unsaved marks included, until another sheet is opened.
    const bool entering = m_stack->currentWidget() != m_overview || !m_overviewLoaded;
    m_stack->setCurrentWidget(m_overview);
    // The overview is the stack's first page and therefore already current on the first call;
    // m_overviewLoaded makes that call count as entering too. Later calls while it is showing
    // reload nothing.
    if (entering) {
        m_overviewLoaded = true;
        m_overview->closeCards();
        m_overview->reload();
    }
    if (m_mode != Mode::Overview) {
        m_mode = Mode::Overview;
        Q_EMIT modeChanged(m_mode);
    }
}

void ResultsScreen::showSheet(const QString &subjectClassId)
{
    // A sheet that is already loaded is only brought to the front, so returning from the overview
    // does not overwrite typed marks.
    if (m_sheet->subjectClassId() != subjectClassId) {
        if (m_sheet->hasUnsavedChanges()) {
            askBeforeLeaving(subjectClassId);
            return;
        }
        m_sheet->load(subjectClassId);
    }
    m_stack->setCurrentWidget(m_sheet);
    if (m_mode != Mode::ScoreSheet) {
        m_mode = Mode::ScoreSheet;
        Q_EMIT modeChanged(m_mode);
    }
}

void ResultsScreen::askBeforeLeaving(const QString &nextId)
{
    // A newer request replaces the question still waiting, since that one would open the sheet
    // asked for earlier.
    if (m_question)
        m_question->deleteLater();
    m_stack->setCurrentWidget(m_sheet);
    m_mode = Mode::ScoreSheet;
    auto *box = new QMessageBox(QMessageBox::Question, u"Unsaved marks"_s,
                                QStringLiteral("The marks typed on the %1 sheet have not been saved. Open the other "
                                               "sheet and discard them?")
                                    .arg(m_sheet->sheet().subjectName),
                                QMessageBox::NoButton, this);
    box->setObjectName(u"unsavedMarksQuestion"_s);
    box->setTextFormat(Qt::PlainText);
    QPushButton *discard = box->addButton(u"Discard and Open"_s, QMessageBox::DestructiveRole);
    QPushButton *stay = box->addButton(u"Stay on This Sheet"_s, QMessageBox::RejectRole);
    // Enter picks the harmless answer and keeps the marks.
    box->setDefaultButton(stay);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box in another way than the discard button, Escape included, counts as staying.
    connect(box, &QMessageBox::finished, this, [this, box, discard, nextId] {
        if (box->clickedButton() != discard)
            return;
        m_sheet->load(nextId);
        // The active tab is read again because it may have changed while the question was open.
        followActiveTab();
    });
    m_question = box;
    // open() returns at once, so the answer arrives through finished and not here.
    box->open();
}

} // namespace korvex
