#pragma once

#include "ScoreSheet.h"

#include "data/ApiTypes.h"
#include "data/MutationDescriptor.h"
#include "shell/ScreenContext.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace korvex {

class CardGrid;
class LocalStorage;
class ErrorBanner;
class ListStateStack;
class OfflineBanner;
class PageHeader;
class Pagination;
class ScoreEditDialog;
class ScoreImportDialog;
class ScoreSheetCard;
class ScoreSheetModel;
class ScoreTableView;

// The score sheet of one allocation: its students' CA and exam marks as cards or as a table typed
// into in place, the statistics, and saving the whole sheet through the mutation queue (sent at once,
// or kept on this computer while offline). Edits live here until the sheet is saved.
class ScoreSheetView : public QWidget {
    Q_OBJECT
public:
    enum class View { Cards, Table };

    static inline const QString kNotOnThisComputer =
        QStringLiteral("This score sheet has not been opened on this computer yet. Connect to the internet to "
                       "load it.");

    static inline const QString kSaved = QStringLiteral("Saved! The marks are on the school's service.");
    static inline const QString kSavedOnThisComputer =
        QStringLiteral("Saved on this computer. The marks will be sent to the school's service when the connection "
                       "is back.");

    explicit ScoreSheetView(const ScreenContext &context, QWidget *parent = nullptr);
    // Unsaved marks are kept for this user until the sheet is opened again.
    ~ScoreSheetView() override;

    static inline const QString kDraftRestored =
        QStringLiteral("The marks typed earlier on this sheet had not been saved; they are back on the sheet. "
                       "Save them with \"Save Sheet\".");

    // Loads the sheet of an allocation; an answer to an earlier load is dropped.
    void load(const QString &subjectClassId);
    // Reads the shown sheet again without clearing it, unless marks typed on it wait to be saved.
    void reloadQuietly();
    const QString &subjectClassId() const { return m_subjectClassId; }
    bool hasUnsavedChanges() const { return m_dirty; }
    // Forgets the marks typed since the last save, and any copy kept of them for a later visit; the
    // next load of any sheet, this one included, starts from the service's marks.
    void discardUnsavedChanges();
    // Saves as "Save Sheet" does; the answer says whether the marks were sent or kept on this computer
    // (false when the sheet refused them, the service did, or there was nothing to save).
    QCoro::Task<bool> saveNow();
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const ScoreSheetData &sheet() const { return m_sheet; }

    // Shows the answer to a sheet load (the load calls it; benchmarks hand it a prepared answer).
    void applyAnswer(const ApiResult &result);
    BasedOn sheetBasis(const QJsonValue &body, const QList<ScoreSheetRow> &rows) const;

    void setView(View view);
    // As the user's choice: also kept for the next time this user opens a sheet on this computer.
    void chooseView(View view);
    View view() const { return m_view; }

    // Parts the tests, benchmarks and screenshots reach.
    ScoreSheetModel *model() const { return m_model; }
    PageHeader *header() const { return m_header; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *cardsButton() const { return m_cardsButton; }
    // What a sheet never opened on this computer was built from, shown while it is; hidden otherwise.
    QLabel *builtFromLabel() const { return m_builtFrom; }
    bool isBuiltFromSaved() const { return m_builtFromSaved; }
    QPushButton *tableButton() const { return m_tableButton; }
    QLineEdit *searchField() const { return m_search; }
    ScoreTableView *table() const { return m_table; }
    QList<ScoreSheetCard *> cards() const;
    ScoreEditDialog *editDialog() const { return m_editDialog; }
    ScoreImportDialog *importDialog() const { return m_importDialog; }
    ErrorBanner *errorBanner() const { return m_error; }
    OfflineBanner *offlineBanner() const { return m_offline; }
    Pagination *pagination() const { return m_pages; }
    ListStateStack *states() const { return m_states; }
    QString noticeText() const;
    // The outcome of the last save, shown under the page so that it is in view wherever the sheet is
    // scrolled to; empty when hidden.
    QFrame *outcomeBar() const { return m_outcome; }
    QString outcomeText() const;
    QString averageText() const;
    QString highestText() const;
    QString passRateText() const;

public Q_SLOTS:
    void save();
    void exportSheet();
    void openImport();
    void openEdit(const QString &studentId);

Q_SIGNALS:
    void sheetLoaded();
    // ok: sent or kept on this computer (pending); otherwise refused.
    void saveFinished(bool ok, bool pending);
    void importApplied();

private:
    void buildHeader();
    QWidget *buildStats();
    QWidget *buildToolbar();
    QWidget *buildContent();
    void followSchool();
    void showState();
    void refreshStats();
    void refreshCards();
    void fitTable();
    void setNotice(const QString &text);
    enum class Outcome { None, Saved, Pending, Refused };
    void setOutcome(Outcome outcome, const QString &text = {});
    void showAlert(const QString &message);
    void markEdited();
    QString userId() const;
    QString viewChoiceKey() const;
    void restoreDraft();
    LocalStorage *draftStorage() const;
    void applyImport(const WorkbookRows &rows);
    // Offline, a sheet this computer never held is built from the saved allocation and student list;
    // the answer is false, with what is missing in `missing`, when they are not there.
    bool buildFromSaved(QString &missing);
    void showBuiltFrom(bool shown, bool maybePartial = false, int listSize = 0, int schoolSize = 0);
    QCoro::Task<void> fetch(QString subjectClassId, int seq, bool quiet = false);
    QCoro::Task<bool> send();

    ScreenContext m_context;
    ScoreSheetModel *m_model;
    QString m_subjectClassId;
    std::optional<BasedOn> m_basedOn; // the sheet as loaded, for the queue's check at replay
    QList<ScoreSheetRow> m_loadedRows; // the marks as the service gave them, before a kept draft
    QString m_draftUser;               // whose marks these are, kept even once the session ends
    ScoreSheetData m_sheet;
    bool m_available = false; // a sheet is loaded and may be saved
    bool m_builtFromSaved = false; // built offline from the saved lists; the service's marks unseen
    bool m_loading = false;
    bool m_saving = false;
    bool m_dirty = false;
    quint64 m_editGeneration = 0;
    int m_loadSeq = 0;
    int m_savedLabelSeq = 0;
    View m_view = View::Cards;

    PageHeader *m_header = nullptr;
    QPushButton *m_cardsButton = nullptr;
    QPushButton *m_tableButton = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_save = nullptr;
    ErrorBanner *m_error = nullptr;
    OfflineBanner *m_offline = nullptr;
    QFrame *m_builtFromBox = nullptr;
    QLabel *m_builtFrom = nullptr;
    QLabel *m_notice = nullptr;
    QFrame *m_outcome = nullptr;
    QLabel *m_outcomeText = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_highest = nullptr;
    QLabel *m_passRate = nullptr;
    QLineEdit *m_search = nullptr;
    ListStateStack *m_states = nullptr;
    QStackedWidget *m_views = nullptr;
    CardGrid *m_grid = nullptr;
    ScoreTableView *m_table = nullptr;
    Pagination *m_pages = nullptr;
    ScoreEditDialog *m_editDialog = nullptr;
    ScoreImportDialog *m_importDialog = nullptr;
};

} // namespace korvex
