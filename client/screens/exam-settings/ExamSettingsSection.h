#pragma once

#include "ExamSettingsRecords.h"

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvex {

class ErrorBanner;
class ExamSettingsDialog;
class ExamSettingsModel;
class SettingsNotices;

// The portal windows of each term: when the CA and examination portals open and close, and whether
// each is open now. Every write goes straight to the service and reports in the settings notices.
class ExamSettingsSection : public QWidget {
    Q_OBJECT
public:
    ExamSettingsSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // Sends this section's load request; the settings screen calls it when it opens.
    void reload();

    ExamSettingsModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }
    QPushButton *createButton() const { return m_create; }
    // The open create or edit dialog, or null.
    ExamSettingsDialog *dialog() const { return m_dialog; }
    QString footerText() const;
    QString loadError() const;
    bool isLoading() const { return m_loading; }

    // The row actions, as the buttons of the table do them.
    void openCreate();
    void openEdit(const QString &id);
    void confirmDelete(const QString &id);
    void togglePortal(const QString &id, bool examPortal);

Q_SIGNALS:
    void loaded();
    void writeFinished(bool ok);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> sendToggle(QString id, bool examPortal, bool sawOpen);
    QCoro::Task<void> sendDelete(QString id);
    void showRecords();
    void placeActions();
    void watchDialog();
    const ExamSettingsRecord *recordOf(const QString &id) const;

    ScreenContext m_context;
    SettingsNotices &m_notices;
    ExamSettingsModel *m_model;
    QTableView *m_table;
    QPushButton *m_create;
    ErrorBanner *m_error;
    QStackedWidget *m_states;
    QLabel *m_empty;
    QLabel *m_footer;
    QPointer<ExamSettingsDialog> m_dialog;
    LatestRequest m_loads;
    bool m_loading = false;
    QStringList m_busyIds; // rows with a write on its way, whose buttons wait for it
};

} // namespace korvex
