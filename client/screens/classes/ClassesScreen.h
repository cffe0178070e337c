#pragma once

#include "screens/academic-common/AcademicRecords.h"

#include "data/ApiTypes.h"
#include "data/MutationDescriptor.h"
#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvex {

class AddClassArmDialog;
class AssignFormMasterDialog;
class BulkClassArmsDialog;
class CardGrid;
class ClassArmCard;
class ClassArmModel;
class EditClassArmDialog;
class ErrorBanner;
class FormModal;
class ListStateStack;
class PageHeader;
class Pagination;
class ScreenRegistry;

// The school's class arms as cards: search, section filter and pages of nine, adding one or several
// arms, editing, deleting and assigning a form master. Every write goes through the mutation queue
// and is followed by a quiet reload of the arms.
class ClassesScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("classes");

    static void registerIn(ScreenRegistry &registry);

    explicit ClassesScreen(const ScreenContext &context, QWidget *parent = nullptr);

    ClassArmModel *model() const { return m_model; }
    const QList<SchoolSection> &sections() const { return m_sections; }
    const QList<QJsonObject> &teachers() const { return m_teachers; }
    const QList<AcademicSession> &sessions() const { return m_sessions; }
    const QList<AcademicTerm> &terms() const { return m_terms; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;

    // Parts the tests and the screenshots reach.
    PageHeader *header() const { return m_header; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sectionFilter() const { return m_sectionFilter; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *bulkButton() const { return m_bulk; }
    QPushButton *refreshButton() const { return m_refresh; }
    ListStateStack *listStates() const { return m_states; }
    Pagination *pagination() const { return m_pages; }
    QList<ClassArmCard *> cards() const;
    AddClassArmDialog *addDialog() const { return m_addDialog; }
    BulkClassArmsDialog *bulkDialog() const { return m_bulkDialog; }
    EditClassArmDialog *editDialog() const { return m_editDialog; }
    AssignFormMasterDialog *assignDialog() const { return m_assignDialog; }

public Q_SLOTS:
    void refresh();
    void openAddDialog();
    void openBulkDialog();
    void openEditDialog(const QJsonObject &arm);
    void openAssignDialog(const QJsonObject &arm);
    // Asks for confirmation first.
    void confirmDelete(const QJsonObject &arm);
    // Turns to the arm's card and gives it the focus, then opens its edit form for a role that may
    // change arms; an arm not loaded yet is shown once the list arrives.
    void showArm(QString id);

Q_SIGNALS:
    // The arms (with their form masters) were loaded and drawn.
    void armsLoaded();
    // One of the choice lists finished loading.
    void choicesLoaded();
    // A write went through (sent or queued) or was refused.
    void writeFinished(bool ok);

private:
    void buildHeader();
    QWidget *buildFilters();
    QWidget *buildList();
    void connectDialogs();
    void closeDialogs();
    void showArms();
    // `answered`: a new answer came, so the cards are drawn even when nothing waits.
    void layQueued(bool answered);
    void fillSectionFilter();
    void showAlert(const QString &message);

    void reloadArms();
    QCoro::Task<void> loadArms();
    QCoro::Task<void> loadSections();
    QCoro::Task<void> loadTeachers();
    QCoro::Task<void> loadSessions();
    QCoro::Task<void> loadTerms();
    QCoro::Task<void> save(MutationDescriptor descriptor, QPointer<FormModal> dialog, QString fallback);
    QCoro::Task<void> remove(QJsonObject arm);

    ScreenContext m_context;
    ClassArmModel *m_model;
    QList<QJsonObject> m_answered; // the arms of the last answer, from the service or the offline copy
    bool m_showsQueued = false;    // the cards show writes kept on this computer
    QList<SchoolSection> m_sections;
    QList<QJsonObject> m_teachers;
    QList<AcademicSession> m_sessions;
    QList<AcademicTerm> m_terms;
    bool m_loading = true;
    QString m_pendingArm;   // asked for before the list was loaded
    bool m_mayWrite = true; // the signed-in role may add, edit and delete arms and assign form masters

    PageHeader *m_header = nullptr;
    QPushButton *m_bulk = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_refresh = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_sectionFilter = nullptr;
    ErrorBanner *m_error = nullptr;
    ListStateStack *m_states = nullptr;
    CardGrid *m_grid = nullptr;
    Pagination *m_pages = nullptr;
    AddClassArmDialog *m_addDialog = nullptr;
    BulkClassArmsDialog *m_bulkDialog = nullptr;
    EditClassArmDialog *m_editDialog = nullptr;
    AssignFormMasterDialog *m_assignDialog = nullptr;
};

} // namespace korvex
