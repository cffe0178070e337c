/*
 * Keeps the workspace's open tabs and active tab, and writes them to local storage after each
 * change to them. A change first passes the leave gate, then alters the members, then persists,
 * and only then emits its signals, so listeners find the new state complete and saved. A gate that
 * holds a change back receives a callback that runs the same public method again from the start.
 * Requests for screens and the palette flag live in memory only. claimFor ties the saved tabs to a
 * user and resets them without asking the gate.
 */
#include "TabStore.h"

#include "data/LocalStorage.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QTimer>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {

const QHash<QString, QString> &defaultTitles()
{
    static const QHash<QString, QString> titles{
        {u"dashboard"_s, u"School Dashboard"_s},
        {u"students"_s, u"Students Directory"_s},
        {u"create-student"_s, u"New Student Admission"_s},
        {u"staffs"_s, u"Staff Management"_s},
        {u"classes"_s, u"Classes & Streams"_s},
        {u"subjects"_s, u"Subject Curriculum"_s},
        {u"assigned-subjects"_s, u"Assigned Subjects"_s},
        {u"schoolfees"_s, u"School Fees Billing"_s},
        {u"payments"_s, u"Payment Transactions"_s},
        {u"timetable"_s, u"Class Timetables"_s},
        {u"results"_s, u"Exams & Results"_s},
        {u"assessment"_s, u"Continuous Assessment"_s},
        {u"expenses"_s, u"School Expenses"_s},
        {u"admission"_s, u"Applications & Admissions"_s},
        {u"branches"_s, u"Branch Campuses"_s},
        {u"session"_s, u"Academic Sessions"_s},
        {u"term"_s, u"Academic Terms"_s},
        {u"attendance"_s, u"Attendance"_s},
        {u"inventory"_s, u"Inventory"_s},
        {u"calendar"_s, u"School Calendar"_s},
        {u"complain"_s, u"Complaints Desk"_s},
        {u"activity_log"_s, u"Activity Logs"_s},
        {u"subscriptions"_s, u"School Subscription"_s},
        {u"settings"_s, u"School Settings"_s},
    };
    return titles;
}

bool isWordChar(QChar c)
{
    // The underscore joins words, so in a derived title "foo_bar" becomes "Foo_bar", not
    // "Foo_Bar".
    return c.isLetterOrNumber() || c == u'_';
}

// An id without a title of its own: the first hyphen becomes a space and every word starts with a capital.
QString titleFromId(const QString &id)
{
    QString text = id;
    // Later hyphens stay but still separate words: "exam-hall-plan" becomes "Exam Hall-Plan".
    const qsizetype hyphen = text.indexOf(u'-');
    if (hyphen >= 0)
        text[hyphen] = u' ';
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isWordChar(text[i]) && (i == 0 || !isWordChar(text[i - 1])))
            text[i] = text[i].toUpper();
    }
    return text;
}

QJsonObject tabToJson(const Tab &tab)
{
    QJsonObject o{{u"id"_s, tab.id}, {u"title"_s, tab.title}, {u"closable"_s, tab.closable}};
    // With the key left out, tabFromJson reads Undefined back, so a restored tab compares equal to
    // the one saved.
    if (!tab.params.isUndefined())
        o.insert(u"params"_s, tab.params);
    return o;
}

std::optional<Tab> tabFromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(u"id"_s);
    // A value that is not an object converts to an empty one, so it is rejected here as well.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    Tab tab;
    tab.id = id.toString();
    tab.title = o.value(u"title"_s).toString();
    tab.params = o.value(u"params"_s);
    // When the flag is missing or not a boolean, every tab except the dashboard is closable.
    tab.closable = o.value(u"closable"_s).toBool(tab.id != TabStore::kDashboard);
    return tab;
}

} // namespace

TabStore::TabStore(LocalStorage *storage, QObject *parent) : QObject(parent), m_storage(storage)
{
    restore();
}

Tab TabStore::dashboardTab()
{
    return Tab{kDashboard, defaultTitles().value(kDashboard), QJsonValue(QJsonValue::Undefined), false};
}

QString TabStore::defaultTitle(const QString &id)
{
    const auto it = defaultTitles().constFind(id);
    return it != defaultTitles().cend() ? *it : titleFromId(id);
}

// The pointer refers into m_openTabs and must not be kept across a change of the list.
const Tab *TabStore::tab(const QString &id) const
{
    const qsizetype i = indexOf(id);
    return i >= 0 ? &m_openTabs[i] : nullptr;
}

qsizetype TabStore::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_openTabs.size(); ++i) {
        if (m_openTabs[i].id == id)
            return i;
    }
    return -1;
}

void TabStore::setLeaveGate(const QObject *owner, LeaveGate gate)
{
    m_gateOwner = owner;
    m_gate = std::move(gate);
}

void TabStore::removeLeaveGate(const QObject *owner)
{
    // An owner that goes away late cannot remove the gate its successor has already set.
    if (m_gateOwner != owner)
        return;
    m_gateOwner = nullptr;
    m_gate = {};
}

bool TabStore::mayChange(const TabChange &change, std::function<void()> again)
{
    // The change goes ahead unasked when there is no gate, when its owner has been destroyed, or
    // while a held-back change is being carried out.
    if (!m_gate || !m_gateOwner || m_passingGate)
        return true;
    return m_gate(change, [this, again = std::move(again)] {
        // The flag stays up while the repeated request emits its signals, so changes made by slots
        // called directly from them also pass unasked. It is put back when the callback ends.
        const QScopedValueRollback passing(m_passingGate, true);
        again();
    });
}

void TabStore::openTab(const QString &id, const OpenOptions &options)
{
    // The options are ignored for an open tab. The gate is asked inside setActiveTab, so the user
    // is not asked twice.
    if (indexOf(id) >= 0) {
        setActiveTab(id);
        return;
    }
    Tab tab;
    tab.id = id;
    tab.title = options.title.isEmpty() ? defaultTitle(id) : options.title;
    // A default-built option record carries null params; that is "no params" too.
    tab.params = options.params.isNull() ? QJsonValue(QJsonValue::Undefined) : options.params;
    tab.closable = id != kDashboard;
    // The callback captures copies of the id and options, since the caller's references may be
    // gone when the gate proceeds.
    if (!mayChange({id, tab.params, {}, {}}, [this, id, options] { openTab(id, options); }))
        return;
    m_openTabs.append(tab);
    m_activeTabId = id;
    persist();
    // The list is announced before the active tab, so a tab strip can add the new tab before it
    // has to highlight it.
    Q_EMIT tabsChanged();
    Q_EMIT activeTabChanged(m_activeTabId);
    Q_EMIT changed();
}

void TabStore::closeTab(const QString &requested)
{
    // A copy: callers may hand in the id of the very tab record that is removed below.
    const QString id = requested;
    // The dashboard never closes, and neither does the last remaining tab, so a neighbour exists
    // for the choice below.
    if (id == kDashboard || m_openTabs.size() <= 1)
        return;
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    const bool wasActive = m_activeTabId == id;
    // The left neighbour takes over: closing active tab 2 activates tab 1. The first tab has none,
    // so tab 1 takes over, which the size check above guarantees to exist.
    const QString nextActive = wasActive ? m_openTabs[i > 0 ? i - 1 : 1].id : m_activeTabId;
    // Null is possible, because the active id need not belong to an open tab.
    const Tab *next = tab(nextActive);
    // The gate is asked for an inactive tab too; nextActive then equals the current active id.
    if (!mayChange({nextActive, next ? next->params : QJsonValue(QJsonValue::Undefined), id, m_openTabs[i].params},
                   [this, id] { closeTab(id); }))
        return;
    m_openTabs.removeAt(i);
    if (wasActive)
        m_activeTabId = nextActive;
    persist();
    Q_EMIT tabsChanged();
    if (wasActive)
        Q_EMIT activeTabChanged(m_activeTabId);
    Q_EMIT changed();
}

void TabStore::setActiveTab(const QString &id)
{
    if (m_activeTabId == id)
        return;
    const Tab *next = tab(id);
    if (!mayChange({id, next ? next->params : QJsonValue(QJsonValue::Undefined), {}, {}}, [this, id] { setActiveTab(id); }))
        return;
    m_activeTabId = id;
    persist();
    Q_EMIT activeTabChanged(m_activeTabId);
    Q_EMIT changed();
}

void TabStore::claimFor(const QString &userId)
{
    if (m_ownerId == userId)
        return;
    // Tabs saved before their owner was recorded are taken over by the first user who signs in.
    const bool adopt = m_ownerId.isEmpty();
    m_ownerId = userId;
    // Adopting keeps the tabs as they are and only records the owner, so no signal is needed.
    if (adopt) {
        persist();
        return;
    }
    // Worked out before the members are overwritten. It spares listeners the signals when the
    // store already held just the dashboard; the new owner is saved either way.
    const bool reset = m_openTabs != QList<Tab>{dashboardTab()} || m_activeTabId != kDashboard;
    m_openTabs = {dashboardTab()};
    m_activeTabId = kDashboard;
    persist();
    if (!reset)
        return;
    Q_EMIT tabsChanged();
    Q_EMIT activeTabChanged(m_activeTabId);
    Q_EMIT changed();
}

void TabStore::toggleSidebar()
{
    m_sidebarExpanded = !m_sidebarExpanded;
    persist();
    Q_EMIT sidebarChanged(m_sidebarExpanded);
    Q_EMIT changed();
}

void TabStore::postRequest(const QString &tabId, const QJsonObject &request)
{
    // Stored before the signal, so a follower can take it from within its slot.
    m_requests.insert(tabId, request);
    Q_EMIT requestPosted(tabId);
}

void TabStore::followOpenRequests(QObject *receiver, const QString &tabId, const QString &kind,
                                  std::function<void(const QJsonObject &record)> open)
{
    const auto take = [this, receiver, tabId, kind, open] {
        const std::optional<QJsonObject> request = takeRequest(tabId);
        // The receiver is the timer's context, so the call is dropped if it is destroyed before
        // the next turn; the record is captured by value because the request is already out of the
        // store.
        if (request && request->value("open"_L1).toString() == kind)
            QTimer::singleShot(0, receiver, [open, record = request->value("record"_L1).toObject()] { open(record); });
    };
    connect(this, &TabStore::requestPosted, receiver, [take, tabId](const QString &posted) {
        if (posted == tabId)
            take();
    });
    // Picks up a request posted before this screen existed, which the connection above could not
    // have heard.
    take();
}

std::optional<QJsonObject> TabStore::takeRequest(const QString &tabId)
{
    const auto it = m_requests.constFind(tabId);
    if (it == m_requests.constEnd())
        return std::nullopt;
    // Copied before erase() invalidates the iterator.
    QJsonObject request = *it;
    m_requests.erase(it);
    return request;
}

void TabStore::toggleCommandPalette()
{
    setCommandPaletteOpen(!m_paletteOpen);
}

void TabStore::setCommandPaletteOpen(bool open)
{
    // Unlike the sidebar flag, this one is not persisted, so the palette starts closed after a
    // restart.
    if (m_paletteOpen == open)
        return;
    m_paletteOpen = open;
    Q_EMIT commandPaletteChanged(m_paletteOpen);
    Q_EMIT changed();
}

void TabStore::persist() const
{
    if (!m_storage)
        return;
    QJsonArray tabs;
    for (const Tab &tab : m_openTabs)
        tabs.append(tabToJson(tab));
    // restore() reads these same keys; renaming one on this side alone loses that field at the
    // next start.
    const QJsonObject state{{u"activeTabId"_s, m_activeTabId},
                            {u"openTabs"_s, tabs},
                            {u"isSidebarExpanded"_s, m_sidebarExpanded},
                            {u"ownerId"_s, m_ownerId}};
    const QJsonObject envelope{{u"state"_s, state}, {u"version"_s, 0}};
    m_storage->setItem(kStorageKey, QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
}

// Saved fields are laid over the initial values one by one; anything unreadable keeps the initial value,
// and a list without a single readable tab keeps the initial dashboard tab so the strip is never empty.
void TabStore::restore()
{
    if (!m_storage)
        return;
    const std::optional<QString> text = m_storage->getItem(kStorageKey);
    if (!text)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    const QJsonObject envelope = doc.object();
    const QJsonValue version = envelope.value(u"version"_s);
    // Text that is not a JSON object, or whose version is not the number 0, leaves all initial
    // values in place. A new version written by persist() therefore has to be accepted here too.
    if (!doc.isObject() || !version.isDouble() || version.toDouble() != 0)
        return;
    const QJsonObject state = envelope.value(u"state"_s).toObject();

    const QJsonValue active = state.value(u"activeTabId"_s);
    // Taken without checking it against the tabs, in line with setActiveTab, which accepts ids
    // that are not open.
    if (active.isString())
        m_activeTabId = active.toString();
    const QJsonValue tabs = state.value(u"openTabs"_s);
    if (tabs.isArray()) {
        QList<Tab> restored;
        for (const QJsonValue &entry : tabs.toArray()) {
            if (const auto tab = tabFromJson(entry))
                restored.append(*tab);
        }
        if (!restored.isEmpty())
            m_openTabs = restored;
    }
    const QJsonValue expanded = state.value(u"isSidebarExpanded"_s);
    if (expanded.isBool())
        m_sidebarExpanded = expanded.toBool();
    // A missing owner reads as empty, which is what makes claimFor hand the tabs to the next user.
    m_ownerId = state.value(u"ownerId"_s).toString();
}

} // namespace korvex
