#pragma once

#include "data/MutationDescriptor.h"
#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTableView;

class QBoxLayout;

namespace korvex {

class CalendarEventDialog;
class DeleteEventDialog;
class ErrorBanner;
class ListStateStack;
class OfflineBanner;
class PageHeader;
class ScreenRegistry;

// The events as the table shows them: "Date", "Event", "Type", "Actions".
class CalendarTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Event, Type, Actions, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setEvents(const QList<QJsonObject> &events);
    QJsonObject eventAt(int row) const { return m_events.value(row); }

private:
    QList<QJsonObject> m_events;
};

// "School Calendar": the school's events in the order the service keeps them, with a month view
// beside the table, and adding, editing and deleting online or queued.
class CalendarScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kScreenName = QStringLiteral("calendar");
    static void registerIn(ScreenRegistry &registry);

    explicit CalendarScreen(const ScreenContext &context, QWidget *parent = nullptr);

    const QList<QJsonObject> &events() const { return m_events; }
    bool isLoading() const { return m_loading; }
    QString loadError() const;
    QString notice() const;

    QPushButton *addButton() const { return m_add; }
    QTableView *table() const { return m_table; }
    CalendarTableModel *model() const { return m_model; }
    QCalendarWidget *monthView() const { return m_month; }
    OfflineBanner *offlineBanner() const { return m_offline; }
    ListStateStack *listStates() const { return m_states; }
    CalendarEventDialog *eventDialog() const { return m_dialog; }
    DeleteEventDialog *deleteDialog() const { return m_deleteDialog; }

public Q_SLOTS:
    void refresh();
    void openAdd();
    void openEdit(const QJsonObject &event);
    void openDelete(const QJsonObject &event);

Q_SIGNALS:
    void eventsLoaded();
    void writeFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void actOnCell(const QModelIndex &index);
    void arrangeMonth();
    void markMonth();
    // The events as answered with the queue's writes for them laid over (see kit/QueuedInList.h).
    void showQueued();
    void followQueued(const QString &localId, const QString &queuedText, const QString &sentText);
    void setNotice(const QString &text);
    QCoro::Task<void> load();
    QCoro::Task<void> save(QString id, QJsonObject form);
    QCoro::Task<void> remove(QJsonObject event);

    ScreenContext m_context;
    CalendarTableModel *m_model;
    LatestRequest m_guard;
    QList<QJsonObject> m_served; // as the service or the offline copy answered
    QList<QJsonObject> m_events; // m_served with the writes still on this computer
    bool m_loading = true;
    bool m_mayWrite = true; // the signed-in role may add, edit and delete events
    QPoint m_lastPress; // where the table was last pressed, to tell "Edit" from delete

    PageHeader *m_header = nullptr;
    QPushButton *m_add = nullptr;
    ErrorBanner *m_error = nullptr;
    QLabel *m_notice = nullptr;
    OfflineBanner *m_offline = nullptr;
    QTableView *m_table = nullptr;
    QCalendarWidget *m_month = nullptr;
    QWidget *m_content = nullptr;
    QBoxLayout *m_row = nullptr; // the table and the month: side by side, or the month under the table
    ListStateStack *m_states = nullptr;
    CalendarEventDialog *m_dialog = nullptr;
    DeleteEventDialog *m_deleteDialog = nullptr;
};

} // namespace korvex
