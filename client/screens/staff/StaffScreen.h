#pragma once

#include "StaffRecords.h"

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

class CardGrid;
class CredentialsDialog;
class ErrorBanner;
class ListStateStack;
class PageHeader;
class Pagination;
class ScreenRegistry;
class StaffCard;
class StaffImportDialog;
class StaffMemberDialog;
class StaffProfileDialog;
struct SignInCredential;
namespace adminui {
class NoticeBar;
}

// The directory of staff accounts as cards, nine to a page: search and role filter, the profile,
// adding one member or a sheet of them, editing, switching an account on or off, resetting a
// password and exporting the filtered directory. Who may do what follows the signed-in user's role:
// a manager below the head roles gives and changes only the limited roles.
class StaffScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("staffs");
    static void registerIn(ScreenRegistry &registry);

    explicit StaffScreen(const ScreenContext &context, QWidget *parent = nullptr);

    const QList<staff::StaffMember> &members() const { return m_members; }
    QList<staff::StaffMember> filteredMembers() const;
    const staff::Manager &manager() const { return m_manager; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    QString notice() const;
    QList<StaffCard *> cards() const;
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }

    PageHeader *header() const { return m_header; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *addButton() const { return m_add; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *roleFilter() const { return m_roleFilter; }
    Pagination *pagination() const { return m_pages; }
    ListStateStack *listStates() const { return m_states; }
    StaffMemberDialog *memberDialog() const { return m_memberDialog; }
    StaffProfileDialog *profileDialog() const { return m_profile; }
    StaffImportDialog *importDialog() const { return m_importDialog; }
    CredentialsDialog *credentialsDialog() const { return m_credentials; }
    // The notice of sign-in details that came back when queued accounts were created.
    QString replayedNotice() const;
    QPushButton *replayedShowButton() const { return m_replayedShow; }

public Q_SLOTS:
    void reload(bool quiet = true);
    void openAdd();
    void openEdit(const staff::StaffMember &member);
    void openProfile(const staff::StaffMember &member);
    void openImport();
    void confirmStatusToggle(const staff::StaffMember &member);
    void confirmReset(const staff::StaffMember &member);
    void exportDirectory();

Q_SIGNALS:
    void membersLoaded();
    void writeFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    QWidget *buildFilters();
    void showMembers();
    // `answered`: a new answer came, so the members are taken again even when nothing waits.
    void layQueued(bool answered);
    void showAlert(const QString &message);
    void showCredentials(const QList<SignInCredential> &credentials);
    void refreshReplayedNotice();
    void showReplayedCredentials();
    bool mayActOn(const staff::StaffMember &member) const;
    QCoro::Task<void> load(bool quiet);
    QCoro::Task<void> saveMember(QString memberId, staff::MemberForm form);
    QCoro::Task<void> importRows(QList<staff::ImportRow> rows);
    QCoro::Task<void> switchStatus(staff::StaffMember member);
    QCoro::Task<void> resetPassword(staff::StaffMember member);

    ScreenContext m_context;
    staff::Manager m_manager;
    QList<staff::StaffMember> m_members;
    QJsonArray m_answered;      // the members of the last answer, from the service or the offline copy
    bool m_showsQueued = false; // the cards show writes kept on this computer
    bool m_loading = true;
    LatestRequest m_loads;
    int m_page = 1;
    int m_pageSize = 9;
    QString m_queuedNotice; // the last notice of a queued add or import

    PageHeader *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_add = nullptr;
    ErrorBanner *m_error = nullptr;
    QLabel *m_partial = nullptr;
    adminui::NoticeBar *m_notice = nullptr;
    QFrame *m_replayedBox = nullptr;
    QLabel *m_replayedText = nullptr;
    QPushButton *m_replayedShow = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_roleFilter = nullptr;
    CardGrid *m_grid = nullptr;
    ListStateStack *m_states = nullptr;
    Pagination *m_pages = nullptr;
    StaffMemberDialog *m_memberDialog = nullptr;
    StaffProfileDialog *m_profile = nullptr;
    StaffImportDialog *m_importDialog = nullptr;
    CredentialsDialog *m_credentials = nullptr;
};

} // namespace korvex
