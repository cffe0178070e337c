/*
 * Fills a session box and a term box and picks their starting entries from the school's current
 * period. A change of session refills the terms through the box's signal, and setSessions(),
 * setTerms() and chooseCurrent() end in that same refill. The helper remembers the ids it selected
 * itself, and a selection that differs from them counts as the user's. setCurrent() and follow()
 * only store their input, so a new period shows at the next refill or chooseCurrent().
 */
#include "PeriodChoices.h"

#include "LookupChoices.h"

#include "data/SchoolStore.h"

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
    // A missing value, or one that is neither number nor string, gives an empty string.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// "2nd", "Second Term", "second" → "2".
QString termKey(QString name)
{
    // " Second Term " becomes "second term", then "second", then "2". An unlisted name keeps its
    // trimmed, lower-case form without the suffix, so "Summer Term" and "summer" still match.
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

// Entries without an id are passed over even when their label matches; -1 means no match.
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

void PeriodChoices::follow(const SchoolStore *school)
{
    m_school = school;
}

std::optional<QString> PeriodChoices::currentSession() const
{
    // Session and term fall back separately: the school context may supply one while setCurrent()
    // supplies the other.
    if (m_school && m_school->state().currentSession)
        return m_school->state().currentSession;
    return m_currentSession;
}

std::optional<QString> PeriodChoices::currentTerm() const
{
    if (m_school && m_school->state().currentTerm)
        return m_school->state().currentTerm;
    return m_currentTerm;
}

void PeriodChoices::setSessions(const Choices &sessions)
{
    // A choice this helper made itself (the first entry while the current period was not known yet)
    // is not the user's: it gives way to the current session once that is known.
    const QString before = chosenId(m_session);
    const bool chosen = !before.isEmpty() && before != m_defaultSession;
    QString preferred;
    if (const std::optional<QString> current = currentSession()) {
        for (const auto &[id, label] : sessions) {
            if (label.trimmed().compare(current->trimmed(), Qt::CaseInsensitive) == 0) {
                preferred = id;
                break;
            }
        }
    }
    {
        // Blocked so that the terms are not refilled from a half-built session list; fillTerms()
        // runs once afterwards.
        const QSignalBlocker block(m_session);
        if (!chosen)
            m_session->setCurrentIndex(-1);
        fillLookup(m_session, sessions, {}, preferred);
    }
    if (!chosen)
        m_defaultSession = chosenId(m_session);
    fillTerms();
}

void PeriodChoices::setTerms(const QList<PeriodTerm> &terms)
{
    m_terms = terms;
    fillTerms();
}

void PeriodChoices::chooseCurrent()
{
    if (const std::optional<QString> current = currentSession()) {
        const int at = indexOfLabel(m_session, [&current](const QString &label) {
            return label.trimmed().compare(current->trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (at >= 0 && at != m_session->currentIndex())
            m_session->setCurrentIndex(at); // fills the terms
    }
    // Whatever is selected now counts as the helper's own choice, so the refill below may replace
    // a term the user had picked. Both marks must be set before that call.
    m_defaultSession = chosenId(m_session);
    if (m_term)
        m_defaultTerm = chosenId(m_term);
    fillTerms(); // the current term again, unless the session chosen is another one
}

void PeriodChoices::fillTerms()
{
    if (!m_term)
        return;
    // With no session selected the name is empty, and the terms of all sessions are offered.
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
    // The current term is preferred only under the current session; another session starts on its first.
    QString preferred;
    const std::optional<QString> currentS = currentSession();
    const std::optional<QString> currentT = currentTerm();
    if (currentS && currentT && session.compare(currentS->trimmed(), Qt::CaseInsensitive) == 0) {
        for (const auto &[id, label] : std::as_const(entries)) {
            if (isSameTerm(label, *currentT)) {
                preferred = id;
                break;
            }
        }
    }
    const QString before = chosenId(m_term);
    const bool chosen = !before.isEmpty() && before != m_defaultTerm;
    if (!chosen) {
        // Listeners on the term box must not see the brief empty selection.
        const QSignalBlocker block(m_term);
        m_term->setCurrentIndex(-1);
    }
    fillLookup(m_term, entries, {}, preferred);
    // A picked term that is gone after a change of session has been replaced by the refill. If
    // "t5" gave way to "t1", "t1" is recorded as the helper's choice, and a later refill may move
    // off it.
    if (!chosen || chosenId(m_term) != before)
        m_defaultTerm = chosenId(m_term);
}

QList<PeriodTerm> PeriodChoices::termsFrom(const QJsonValue &list)
{
    QList<PeriodTerm> out;
    // A value that is not an array yields no terms.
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
