#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <optional>

class QComboBox;

namespace korvex {
class SchoolStore;
}

namespace korvex {

// One term as a choice list needs it: its id, its name ("2nd" or "Second Term") and the name of the
// session it belongs to.
struct PeriodTerm {
    QString id;
    QString name;
    QString session;
};

// Keeps a session choice and a term choice on the school's current period: the session list starts
// on the current session, the term list holds only the terms of the session chosen and starts on the
// current term when that session is the current one. A choice the user (or an edited record) made
// is kept when the lists are filled again.
class PeriodChoices : public QObject {
    Q_OBJECT
public:
    using Choices = QList<QPair<QString, QString>>; // id, label

    PeriodChoices(QComboBox *session, QComboBox *term, QObject *parent = nullptr);

    // The school's current session and term, by name, as the school context holds them.
    void setCurrent(const std::optional<QString> &session, const std::optional<QString> &term);
    // Reads the current period from the school context whenever it chooses, so that a period the
    // school context learns after the form was built is the one the form starts on.
    void follow(const SchoolStore *school);
    void setSessions(const Choices &sessions);
    void setTerms(const QList<PeriodTerm> &terms);
    // Back on the current period, as a form that starts again does.
    void chooseCurrent();

    // Reads the terms of a /term answer's list.
    static QList<PeriodTerm> termsFrom(const QJsonValue &list);
    // "2nd", "Second Term" and "second term" are one term.
    static bool isSameTerm(const QString &a, const QString &b);

private:
    void fillTerms();
    std::optional<QString> currentSession() const;
    std::optional<QString> currentTerm() const;

    QPointer<QComboBox> m_session;
    QPointer<QComboBox> m_term;
    QList<PeriodTerm> m_terms;
    std::optional<QString> m_currentSession;
    std::optional<QString> m_currentTerm;
    QPointer<const SchoolStore> m_school;
    // What this helper chose by itself, as opposed to the user or the record being edited.
    QString m_defaultSession;
    QString m_defaultTerm;
};

} // namespace korvex
