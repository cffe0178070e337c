#pragma once

#include "ScreenContext.h"

#include "kit/LatestRequest.h"

#include <QDate>
#include <QFrame>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace korvex {

// The dashboard's "My work" for the person signed in, read from lists that person's role may read, so
// it works for roles the school overview is refused to, and offline from the device copy.
// A teacher: their classes with whether today's register is taken, and their score sheets with the
// number of students still without an exam mark. A finance officer: today's collections and the
// expenses waiting for a decision.
class RoleHome : public QFrame {
    Q_OBJECT
public:
    enum class Kind { None, Teacher, Finance };

    // The kind of home a staff member gets (None: the overview's figures are their home).
    static Kind kindFor(const QJsonObject &user);

    RoleHome(const ScreenContext &context, Kind kind, QWidget *parent = nullptr);

    // The day counted as today (tests fix it).
    void setToday(const QDate &today) { m_today = today; }
    Kind kind() const { return m_kind; }
    bool isLoaded() const { return m_loaded; }

    struct ClassRow {
        QString id, label;
        std::optional<bool> taken; // unknown: no answer for today on this computer
        bool operator==(const ClassRow &) const = default;
    };
    struct SheetRow {
        QString subjectClassId, label;
        int students = 0, missing = 0;
        bool known = false;
        bool operator==(const SheetRow &) const = default;
    };
    const QList<ClassRow> &classes() const { return m_classes; }
    const QList<SheetRow> &sheets() const { return m_sheets; }
    qint64 collectedToday() const { return m_collectedToday; } // kobo
    int paymentsToday() const { return m_paymentsToday; }
    int pendingExpenses() const { return m_pendingExpenses; }
    qint64 pendingExpensesAmount() const { return m_pendingAmount; } // kobo

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> loadTeacher(quint64 ticket);
    QCoro::Task<void> loadFinance(quint64 ticket);
    void showTeacher();
    void showFinance();
    void buildTeacherRows();
    void buildFinanceRows();
    void clearRows(QVBoxLayout *rows);
    // The rows are built anew when what they say changed; the row that had the keyboard (by the class,
    // sheet or figure it stands for) takes it back, so a reload behind the user leaves them in place.
    void rebuildRows(const std::function<void()> &build);
    QLabel *addSection(const QString &title, QVBoxLayout **rows);

    ScreenContext m_ctx;
    Kind m_kind;
    LatestRequest m_guard;
    QDate m_today = QDate::currentDate();
    bool m_loaded = false;
    QList<ClassRow> m_classes;
    QList<SheetRow> m_sheets;
    qint64 m_collectedToday = 0;
    int m_paymentsToday = 0;
    int m_pendingExpenses = 0;
    qint64 m_pendingAmount = 0;
    bool m_offlineGap = false; // some list had no answer on this computer
    QVBoxLayout *m_first = nullptr;
    QVBoxLayout *m_second = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace korvex
