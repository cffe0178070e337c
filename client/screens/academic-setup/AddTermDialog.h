#pragma once

#include "kit/FormModal.h"

#include <QJsonObject>
#include <QStringList>

class QComboBox;

namespace korvex {

class DateField;

// "Add Academic Term": which term, the session it belongs to, and its resumption and vacation days.
class AddTermDialog : public FormModal {
    Q_OBJECT
public:
    explicit AddTermDialog(QWidget *owner);

    // The session names to choose from; the chosen one is kept when it is still offered.
    void setSessions(const QStringList &names);
    void setSession(const QString &name);
    QString session() const;
    QComboBox *termField() const { return m_term; }
    QComboBox *sessionField() const { return m_session; }
    DateField *openField() const { return m_open; }
    DateField *closeField() const { return m_close; }
    // After a save the term and session stay for the next term.
    void clearAfterSave() override;

Q_SIGNALS:
    void submitted(const QJsonObject &payload);

protected:
    void submit() override;

private:
    QComboBox *m_term;
    QComboBox *m_session;
    DateField *m_open;
    DateField *m_close;
};

} // namespace korvex
