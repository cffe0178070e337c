#pragma once

#include "SubjectRecords.h"
#include "screens/academic-common/AcademicRecords.h"

#include "data/MutationDescriptor.h"
#include "shell/ScreenContext.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class AllocationCard;
class AllocationDialog;
class AllocationTableModel;
class CardGrid;
class EmptyState;
class ErrorBanner;
class LoadingState;
class PageHeader;
class Pagination;
class ScreenRegistry;
class SubjectDialog;
class SubjectImportDialog;
class SubjectTableModel;

// The curriculum: the subjects of every section, the teacher allocations, and the signed-in user's
// own allocations, from which score sheets open in the results tab. Writes go through the queue and
// reload only the list they touch.
class SubjectsScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("subjects");
    enum class View { Curriculum, Allocations, Mine };

    static inline const QString kMineNotOnThisComputer =
        QStringLiteral("Your teaching subjects have not been loaded on this computer yet. Connect to the internet "
                       "to see them.");

    static void registerIn(ScreenRegistry &registry);

    explicit SubjectsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    View view() const { return m_view; }
    void setView(View view);
    // Selects the subject's row in the curriculum list, on its page, and scrolls to it; a subject not
    // loaded yet is shown once the list arrives.
    void showSubject(QString id);
    bool isLoading() const { return m_loading; }
    const QList<Subject> &subjects() const;
    const QList<SubjectClass> &allocations() const;
    const QList<SubjectClass> &ownAllocations() const { return m_own; }
    const QList<SchoolSection> &sections() const { return m_sections; }
    const QJsonArray &arms() const { return m_arms; }

    // Parts the tests and screenshots reach.
    PageHeader *header() const { return m_header; }
    ErrorBanner *errorBanner() const { return m_error; }
    QPushButton *viewButton(View view) const;
    QLineEdit *searchField() const { return m_search; }
    QLabel *counter() const { return m_counter; }
    QTableView *subjectTable() const { return m_subjectTable; }
    QTableView *allocationTable() const { return m_allocationTable; }
    SubjectTableModel *subjectModel() const { return m_subjectModel; }
    AllocationTableModel *allocationModel() const { return m_allocationModel; }
    Pagination *subjectPages() const { return m_subjectPages; }
    QList<AllocationCard *> ownCards() const;
    QLabel *mineNotice() const { return m_mineNotice; }
    SubjectDialog *subjectDialog() const { return m_subjectDialog; }
    AllocationDialog *allocationDialog() const { return m_allocationDialog; }
    SubjectImportDialog *importDialog() const { return m_importDialog; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *assignButton() const { return m_assign; }
    QPushButton *bulkButton() const { return m_bulk; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The buttons of a subject row / an allocation row on the current page.
    QPushButton *rowButton(int row, const QString &objectName) const;

public Q_SLOTS:
    void refresh();
    void openAdd();
    void openEdit(const Subject &subject);
    void openAssign();
    void openImport();
    void exportSubjects();
    void toggleStatus(const Subject &subject);
    void openScoreSheet(const SubjectClass &allocation);

Q_SIGNALS:
    void loaded();
    void writeFinished(bool ok);

private:
    void buildHeader();
    QWidget *buildSwitch();
    QWidget *buildCurriculum();
    QWidget *buildAllocations();
    QWidget *buildMine();
    void connectDialogs();
    void showState();
    void showCounts();
    void fillSubjectActions();
    void setSubjectActions(int row, const Subject &subject);
    void fillAllocationActions();
    void fillOwnCards();
    void fitTable(QTableView *table);
    // `answered`: a new answer came, so the lists are taken again even when nothing waits.
    void layQueued(bool answered);
    void showOwn();
    void showAlert(const QString &message);

    QCoro::Task<void> load(bool quiet);
    QCoro::Task<void> loadSubjects(int seq);
    QCoro::Task<void> loadAllocations(int seq);
    QCoro::Task<void> loadOwn(int seq);
    QCoro::Task<void> loadChoices();
    QCoro::Task<void> write(MutationDescriptor descriptor, QPointer<QWidget> dialog, QString fallback, int touches);

    ScreenContext m_context;
    View m_view = View::Curriculum;
    bool m_loading = true;
    bool m_mayWrite = true; // the signed-in role may change the curriculum
    QString m_subjectError;
    QString m_allocationError;
    QJsonArray m_subjectsAnswered;    // the last answers, from the service or the offline copy
    QJsonArray m_allocationsAnswered; // flattened
    bool m_showsQueued = false;       // the lists show writes kept on this computer
    QList<SubjectClass> m_ownAnswered; // the signed-in user's own, as last answered
    QList<SubjectClass> m_own;         // with their allocations waiting to be made first
    bool m_ownUnavailable = false;
    bool m_subjectsPartial = false;
    QList<SchoolSection> m_sections;
    QList<AcademicSession> m_sessions;
    QList<AcademicTerm> m_terms;
    QJsonArray m_arms;
    int m_subjectSeq = 0;
    int m_allocationSeq = 0;
    int m_ownSeq = 0;

    PageHeader *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_bulk = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_curriculumButton = nullptr;
    QPushButton *m_allocationsButton = nullptr;
    QPushButton *m_mineButton = nullptr;
    ErrorBanner *m_error = nullptr;
    LoadingState *m_loadingState = nullptr;
    QStackedWidget *m_views = nullptr;
    QLineEdit *m_search = nullptr;
    QString m_pendingSubject; // asked for before the list was loaded
    QLabel *m_counter = nullptr;
    QStackedWidget *m_subjectStack = nullptr;
    QTableView *m_subjectTable = nullptr;
    SubjectTableModel *m_subjectModel = nullptr;
    Pagination *m_subjectPages = nullptr;
    QLabel *m_allocationHeading = nullptr;
    QStackedWidget *m_allocationStack = nullptr;
    QTableView *m_allocationTable = nullptr;
    AllocationTableModel *m_allocationModel = nullptr;
    Pagination *m_allocationPages = nullptr;
    QStackedWidget *m_mineStack = nullptr;
    QLabel *m_mineNotice = nullptr;
    CardGrid *m_mineGrid = nullptr;
    SubjectDialog *m_subjectDialog = nullptr;
    AllocationDialog *m_allocationDialog = nullptr;
    SubjectImportDialog *m_importDialog = nullptr;
};

} // namespace korvex
