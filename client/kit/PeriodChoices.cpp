#include "PeriodChoices.h"

#include "LookupChoices.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalBlocker>

#include <functional>

using namespace Qt::StringLiterals;

namespace korvex {

namespace {

QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// "2nd", "Second Term", "second" → "2".
QString termKey(QString name)
{
    name = name.trimmed().toLower();
    if (name.endsWith(u" term"_s))
        name.chop(5);
    if (name == u"first"_s || name == u"1st"_s || name == u"1"_s)
        return u"1"_s;
    if (name == u"second"_s || name == u"2nd"_s || name == u"2"_s)
        return u"2"_s;
    if (name == u"third"_s || name == u"3rd"_s || name == u"3"_s)
        return u"3"_s;
    return name;
}

int indexOfLabel(const QComboBox *combo, const std::function<bool(const QString &)> &matches)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (!combo->itemData(i).toString().isEmpty() && matches(combo->itemText(i)))
            return i;
    }
    return -1;
}

} // namespace

PeriodChoices::PeriodChoices(QComboBox *session, QComboBox *term, QObject *parent)
    : QObject(parent), m_session(session), m_term(term)
{
    connect(session, &QComboBox::currentIndexChanged, this, &PeriodChoices::fillTerms);
}

void PeriodChoices::setCurrent(const std::optional<QString> &session, const std::optional<QString> &term)
{
    m_currentSession = session;
    m_currentTerm = term;
}

void PeriodChoices::setSessions(const Choices &sessions)
{
    const bool chosen = !chosenId(m_session).isEmpty();
    {
        const QSignalBlocker block(m_session);
        fillLookup(m_session, sessions);
        if (!chosen && m_currentSession) {
            const int at = indexOfLabel(m_session, [this](const QString &label) {
                return label.trimmed().compare(m_currentSession->trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (at >= 0)
                m_session->setCurrentIndex(at);
        }
    }
    fillTerms();
}

void PeriodChoices::setTerms(const QList<PeriodTerm> &terms)
{
    m_terms = terms;
    const bool chosen = !chosenId(m_term).isEmpty();
    fillTerms();
    if (!chosen)
        chooseCurrentTerm();
}

void PeriodChoices::chooseCurrent()
{
    if (!m_currentSession)
        return;
    const int at = indexOfLabel(m_session, [this](const QString &label) {
        return label.trimmed().compare(m_currentSession->trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (at >= 0 && at != m_session->currentIndex())
        m_session->setCurrentIndex(at); // fills the terms
    chooseCurrentTerm();
}

void PeriodChoices::fillTerms()
{
    if (!m_term)
        return;
    const QString session = m_session->currentIndex() >= 0 ? m_session->currentText().trimmed() : QString();
    Choices entries;
    for (const PeriodTerm &t : std::as_const(m_terms)) {
        if (session.isEmpty() || t.session.trimmed().compare(session, Qt::CaseInsensitive) == 0)
            entries.append({t.id, t.name});
    }
    // Terms that name no session of the list (an older service) are all offered rather than none.
    if (entries.isEmpty()) {
        for (const PeriodTerm &t : std::as_const(m_terms))
            entries.append({t.id, t.name});
    }
    const QString before = chosenId(m_term);
    fillLookup(m_term, entries);
    if (before.isEmpty() || chosenId(m_term) != before)
        chooseCurrentTerm();
}

void PeriodChoices::chooseCurrentTerm()
{
    if (!m_term || !m_currentTerm || !m_currentSession)
        return;
    if (m_session->currentText().trimmed().compare(m_currentSession->trimmed(), Qt::CaseInsensitive) != 0)
        return;
    const int at = indexOfLabel(m_term, [this](const QString &label) { return isSameTerm(label, *m_currentTerm); });
    if (at >= 0)
        m_term->setCurrentIndex(at);
}

QList<PeriodTerm> PeriodChoices::termsFrom(const QJsonValue &list)
{
    QList<PeriodTerm> out;
    for (const QJsonValue &v : list.toArray()) {
        const QJsonObject o = v.toObject();
        out.append({text(o, "_id"), text(o, "term"), text(o, "session")});
    }
    return out;
}

bool PeriodChoices::isSameTerm(const QString &a, const QString &b)
{
    return termKey(a) == termKey(b);
}

} // namespace korvex
