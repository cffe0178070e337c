#pragma once

#include "kit/FormModal.h"
#include "shell/ScreenContext.h"

#include <QJsonArray>

#include <qcorotask.h>

class QComboBox;
class QLabel;

namespace korvex {

// "Generate Result": asks the service to work out a class's totals, averages and positions. Sent
// directly, never queued; refused without a connection.
class ResultsOverviewGenerateDialog : public FormModal {
    Q_OBJECT
public:
    ResultsOverviewGenerateDialog(const ScreenContext &context, QWidget *owner);

    QComboBox *sessionBox() const { return m_session; }
    QComboBox *termBox() const { return m_term; }
    QComboBox *classBox() const { return m_class; }
    QLabel *successLabel() const { return m_success; }

    // The class arms of a class list: the groups' `classes` when the items have them, else the items.
    static QJsonArray armsOf(const QJsonValue &payload);
    // Whether a term belongs in the list for the chosen session (none chosen: every term).
    static bool termMatches(const QJsonObject &term, const QJsonObject &session);
    // An arm's label: code, else name, then a space and the subclass, trimmed.
    static QString armLabel(const QJsonObject &arm);

public Q_SLOTS:
    void open() override;

Q_SIGNALS:
    void listsLoaded();
    void generated();

protected:
    void submit() override;

private:
    QCoro::Task<void> loadLists(quint64 ticket);
    QCoro::Task<void> send(QJsonObject body);
    void fillTerms();

    ScreenContext m_context;
    QComboBox *m_session;
    QComboBox *m_term;
    QComboBox *m_class;
    QLabel *m_success;
    QJsonArray m_sessions, m_terms;
    quint64 m_ticket = 0;
};

} // namespace korvex
