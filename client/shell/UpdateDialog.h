#pragma once

#include "kit/Modal.h"

#include <QPointer>
#include <QTimer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvex {

class UpdateManager;

// The update dialog: shown while the update manager's isModalOpen is true, in one of four views
// (error, downloading, downloaded, the release found) that follow the manager's status. It cannot
// be closed while the download runs.
class UpdateDialog : public Modal {
    Q_OBJECT
public:
    enum class View { Error, Downloading, Downloaded, Release };

    UpdateDialog(UpdateManager *manager, QWidget *owner);

    std::optional<View> view() const { return m_view; }
    static View viewFor(int status);

private:
    void follow();
    void build(View view);
    void refresh();
    void showBody(QWidget *body);
    void setHeader(const QString &iconName, const QString &tone);
    void paintHeaderIcon();

    QWidget *errorBody();
    QWidget *downloadingBody();
    QWidget *downloadedBody();
    QWidget *releaseBody();
    void addErrorFooter();
    void addReleaseFooter(const QString &closeText, const QString &actionText);

    void retryCheck();
    void startUpdate();

    QPointer<UpdateManager> m_manager;
    std::optional<View> m_view;
    QString m_iconName;
    QTimer m_spin;
    int m_angle = 0;
    QLabel *m_progressText = nullptr;
    QLabel *m_sizeText = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_notes = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_installing = nullptr;
};

} // namespace korvex
