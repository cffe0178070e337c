#pragma once

#include "Broadsheet.h"
#include "ResultsOverviewData.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace korvex {

class ErrorBanner;
class ListStateStack;
class Modal;
class ReportCard;
class ResultsOverviewGenerateDialog;
class ResultsOverviewModel;

// The generated results of the school, the report cards of one student or a whole class with their
// comments, and their printing.
class ResultsOverviewView : public QWidget {
    Q_OBJECT
public:
    enum class Page { List, ClassCards, SingleCard };

    explicit ResultsOverviewView(const ScreenContext &context, QWidget *parent = nullptr);

    void reload();
    // Forgets the open class and card (the screen was left).
    void closeCards();

    Page page() const;
    ResultsOverviewModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    ListStateStack *listState() const { return m_state; }
    ErrorBanner *errorBanner() const { return m_error; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *classCardsButton() const { return m_classCards; }
    QPushButton *printAllButton() const { return m_printAll; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *printBroadsheetButton() const { return m_printBroadsheet; }
    QPushButton *exportBroadsheetButton() const { return m_exportBroadsheet; }
    // The broadsheet of the class whose cards are open; nullopt on a single card or the list.
    std::optional<Broadsheet> broadsheet() const;
    ResultsOverviewGenerateDialog *generateDialog() const { return m_generateDialog; }
    Modal *classChooser() const { return m_chooser; }
    QWidget *cardsPage() const { return m_cardsPage; }
    bool isLoading() const { return m_loading; }
    // Where results were graded before the school's grading scale last changed: the list's notice
    // (one line per period) and the open cards' notice; empty when hidden.
    QString olderScaleNotice() const;
    QString cardsScaleNotice() const;

    void openGroup(const QString &key);
    void openResult(const QString &resultId, const QString &reference);
    // The cards a print job of these results hands to the print host (the caller owns them).
    QList<QWidget *> cardsFor(const QList<StudentResult> &results) const;

    // Whether the user may generate results and write the head teacher's comment.
    static bool canManageResults(const QJsonObject &user);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> load(quint64 ticket);
    void showList();
    void showCards(const QList<StudentResult> &results, const QString &title, const QString &subtitle, bool single);
    void openChooser();
    void print(const QList<StudentResult> &results);
    void printBroadsheet();
    void exportBroadsheet();
    void mergeComments(const QString &resultId, const QJsonObject &payload);
    void fetchLogos(const QList<StudentResult> &results);
    void showScaleNotices();
    QString userSchoolName() const;
    QImage logoOf(const StudentResult &result) const;

    ScreenContext m_context;
    LatestRequest m_guard;
    bool m_loading = false;
    ResultsOverviewModel *m_model;
    QList<StudentResult> m_rows;
    QStackedWidget *m_pages;
    ListStateStack *m_state;
    QTableView *m_table;
    ErrorBanner *m_error;
    QLabel *m_partial;
    QLabel *m_olderScale;
    QPushButton *m_refresh;
    QPushButton *m_classCards;
    QPushButton *m_generate;
    ResultsOverviewGenerateDialog *m_generateDialog;
    Modal *m_chooser;
    // The open cards page.
    QWidget *m_cardsPage;
    QLabel *m_cardsTitle;
    QLabel *m_cardsSubtitle;
    QLabel *m_cardsScale;
    QPushButton *m_printAll;
    QPushButton *m_print;
    QPushButton *m_printBroadsheet = nullptr;
    QPushButton *m_exportBroadsheet = nullptr;
    QWidget *m_cardsHost = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QList<ReportCard *> m_cards;
    QString m_openGroup;
    QString m_openResult;
    QList<StudentResult> m_shown;
};

} // namespace korvex
