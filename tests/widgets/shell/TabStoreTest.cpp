// The tab store against a real local-storage file: opening, closing, titles and what survives a restart.
#include "shell/TabStore.h"
#include "data/LocalStorage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Reduces the strip to its ids in strip order, so one comparison checks which tabs are open, their
// order and that none appears twice. Titles, params and the closable flag are left out and need
// their own checks.
QStringList ids(const TabStore &store)
{
    QStringList list;
    for (const Tab &tab : store.openTabs())
        list.append(tab.id);
    return list;
}

} // namespace

// Each test builds its own store. Those that pass a LocalStorage check what is written and read
// back, and a second TabStore made on the same data plays the part of a restart. Those that pass
// nullptr check behaviour that needs no saving. A slot ending in _data supplies the rows for the
// slot of the same name.
class TabStoreTest : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run, so every test that uses path() gets the same file name. The
    // folder and its contents go when the test object is destroyed.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(u"local-storage.sqlite"_s); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row. Without it a
    // strip saved by one test would be loaded by the next, and checks such as the one for an
    // unwritten entry would fail.
    void init() { QFile::remove(path()); }

    void initialState()
    {
        LocalStorage storage(path());
        TabStore store(&storage);
        QCOMPARE(store.activeTabId(), u"dashboard"_s);
        QCOMPARE(store.openTabs().size(), 1);
        QCOMPARE(store.openTabs().first().title, u"School Dashboard"_s);
        QVERIFY(!store.openTabs().first().closable);
        QVERIFY(store.isSidebarExpanded());
        QVERIFY(!store.isCommandPaletteOpen());
        // Nothing is written until something changes.
        QVERIFY(!storage.getItem(TabStore::kStorageKey));
    }

    // Tabs belong to the user who opened them, across restarts; the sidebar width is the computer's.
    void tabsBelongToTheirUser()
    {
        LocalStorage storage(path());
        {
            // The inner block ends this store while the storage stays open, so the next store can
            // know the tabs only from what was saved.
            TabStore store(&storage);
            store.claimFor(u"director-1"_s);
            store.openTab(u"students"_s);
            store.openTab(u"expenses"_s);
            // The sidebar starts expanded, so one toggle saves it as collapsed. That value must
            // still hold after another user takes over further down.
            store.toggleSidebar();
        }
        TabStore again(&storage);
        // The owner is already known from the saved entry, before any claim is made on this store.
        QCOMPARE(again.ownerId(), u"director-1"_s);
        QSignalSpy tabsChanged(&again, &TabStore::tabsChanged);
        // Claiming again for the recorded owner changes nothing, so the strip stays and
        // tabsChanged is not emitted.
        again.claimFor(u"director-1"_s);
        QCOMPARE(ids(again), (QStringList{u"dashboard"_s, u"students"_s, u"expenses"_s}));
        QCOMPARE(tabsChanged.count(), 0);

        // A different owner resets the strip to the dashboard with a single tabsChanged, while the
        // collapsed sidebar is kept.
        again.claimFor(u"teacher-7"_s);
        QCOMPARE(ids(again), QStringList{u"dashboard"_s});
        QCOMPARE(again.activeTabId(), u"dashboard"_s);
        QCOMPARE(tabsChanged.count(), 1);
        QVERIFY(!again.isSidebarExpanded());
        // A further store shows that the new owner and the emptied strip were saved too, not just
        // changed in memory.
        TabStore third(&storage);
        QCOMPARE(third.ownerId(), u"teacher-7"_s);
        QCOMPARE(ids(third), QStringList{u"dashboard"_s});
    }

    // Tabs saved before their owner was recorded are kept by the first user who signs in.
    void unownedTabsGoToTheFirstUser()
    {
        LocalStorage storage(path());
        {
            TabStore store(&storage);
            // No claimFor comes before this, so the tab is saved without an owner.
            store.openTab(u"students"_s);
        }
        TabStore again(&storage);
        QVERIFY(again.ownerId().isEmpty());
        again.claimFor(u"director-1"_s);
        QCOMPARE(ids(again), (QStringList{u"dashboard"_s, u"students"_s}));
        // The claim is written at once: a temporary store reading the same storage already sees
        // the new owner.
        QCOMPARE(TabStore(&storage).ownerId(), u"director-1"_s);
    }

    // An empty title asks for the fallback, and the expected text then comes from the table in
    // titles(). A row with a title expects exactly that title.
    void titles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::newRow("given title wins") << u"students"_s << u"Students"_s;
        QTest::newRow("default title") << u"students"_s << QString();
        QTest::newRow("section has no default") << u"section"_s << QString();
        QTest::newRow("notifications has no default") << u"notifications"_s << QString();
        QTest::newRow("first hyphen only") << u"report-card-view"_s << QString();
        QTest::newRow("underscore stays one word") << u"activity_log"_s << QString();
        QTest::newRow("unknown underscore id") << u"grade_book"_s << QString();
    }
    void titles()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        // Two of these texts cannot be derived from the id: "Students Directory" and "Activity
        // Logs". The others follow from it: the first hyphen becomes a space and each word gets a
        // capital, so "report-card-view" gives "Report Card-View". An underscore does not start a
        // new word, so "grade_book" gives "Grade_book".
        static const QHash<QString, QString> expected{
            {u"students"_s, u"Students Directory"_s}, {u"section"_s, u"Section"_s},
            {u"notifications"_s, u"Notifications"_s}, {u"report-card-view"_s, u"Report Card-View"_s},
            {u"activity_log"_s, u"Activity Logs"_s},  {u"grade_book"_s, u"Grade_book"_s},
        };
        TabStore store(nullptr);
        store.openTab(id, {title, {}});
        QCOMPARE(store.tab(id)->title, title.isEmpty() ? expected.value(id) : title);
        QVERIFY(store.tab(id)->closable);
        QCOMPARE(store.activeTabId(), id);
    }

    void firstOpeningKeepsTitleAndParams()
    {
        TabStore store(nullptr);
        store.openTab(u"students"_s, {u"Students"_s, {}});
        store.openTab(u"dashboard"_s);
        // Opening an id that is already open only activates it. The title stays "Students" and
        // does not fall back to "Students Directory", even though none is given here.
        store.openTab(u"students"_s);
        QCOMPARE(store.tab(u"students"_s)->title, u"Students"_s);
        QCOMPARE(store.activeTabId(), u"students"_s);

        store.openTab(u"results"_s, {u"JSS1 A Maths Sheet"_s, QJsonObject{{u"subjectClassId"_s, u"sc-1"_s}}});
        store.openTab(u"dashboard"_s);
        // The new title and params are dropped as well: the tab keeps sc-1 from its first opening.
        // A caller cannot point an open tab at other params by opening it again.
        store.openTab(u"results"_s, {u"Other Sheet"_s, QJsonObject{{u"subjectClassId"_s, u"sc-2"_s}}});
        QCOMPARE(store.activeTabId(), u"results"_s);
        QCOMPARE(store.tab(u"results"_s)->title, u"JSS1 A Maths Sheet"_s);
        QCOMPARE(store.tab(u"results"_s)->params.toObject().value(u"subjectClassId"_s).toString(), u"sc-1"_s);
        // Opening a tab again neither moves it nor adds a second one.
        QCOMPARE(ids(store), (QStringList{u"dashboard"_s, u"students"_s, u"results"_s}));
    }

    void closing_data()
    {
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("activeAfter");
        const QStringList all{u"dashboard"_s, u"students"_s, u"classes"_s, u"subjects"_s, u"expenses"_s};
        // Closing the active tab activates its left neighbour: classes is at index 2, so students
        // at index 1 takes over.
        QTest::newRow("active third of five")
            << u"classes"_s << u"classes"_s << QStringList{u"dashboard"_s, u"students"_s, u"subjects"_s, u"expenses"_s}
            << u"students"_s;
        // Closing a tab to the left shifts expenses from index 4 to 3, yet it must stay active, so
        // the active tab has to follow the id and not the position.
        QTest::newRow("inactive tab") << u"expenses"_s << u"students"_s
                                      << QStringList{u"dashboard"_s, u"classes"_s, u"subjects"_s, u"expenses"_s}
                                      << u"expenses"_s;
        QTest::newRow("dashboard cannot close") << u"dashboard"_s << u"dashboard"_s << all << u"dashboard"_s;
        QTest::newRow("unknown id") << u"subjects"_s << u"payments"_s << all << u"subjects"_s;
        // At the right end the same rule applies: expenses at index 4 gives way to subjects at
        // index 3.
        QTest::newRow("last tab") << u"expenses"_s << u"expenses"_s
                                  << QStringList{u"dashboard"_s, u"students"_s, u"classes"_s, u"subjects"_s}
                                  << u"subjects"_s;
    }
    void closing()
    {
        QFETCH(QString, active);
        QFETCH(QString, closed);
        QFETCH(QStringList, remaining);
        QFETCH(QString, activeAfter);
        TabStore store(nullptr);
        for (const QString &id : {u"students"_s, u"classes"_s, u"subjects"_s, u"expenses"_s})
            store.openTab(id);
        // The loop leaves expenses active, since each opening activates its tab, so the row's own
        // active tab has to be set before closing.
        store.setActiveTab(active);
        store.closeTab(closed);
        QCOMPARE(ids(store), remaining);
        QCOMPARE(store.activeTabId(), activeAfter);
    }

    void closingTheFirstOfTwoWhenDashboardIsMissing()
    {
        // A saved strip may lack the dashboard; closing its active first tab activates the new first one.
        LocalStorage storage(path());
        // Written by hand in the saved form, a state object beside version 0. Loading does not add
        // the missing dashboard, and students at index 0 has no left neighbour to hand over to.
        storage.setItem(
            TabStore::kStorageKey,
            uR"({"state":{"activeTabId":"students","openTabs":[{"id":"students","title":"S","closable":true},
                        {"id":"classes","title":"C","closable":true}]},"version":0})"_s);
        TabStore store(&storage);
        store.closeTab(u"students"_s);
        QCOMPARE(ids(store), QStringList{u"classes"_s});
        QCOMPARE(store.activeTabId(), u"classes"_s);
        // With one tab left nothing closes.
        store.closeTab(u"classes"_s);
        QCOMPARE(ids(store), QStringList{u"classes"_s});
    }

    void setActiveTabDoesNotCheck()
    {
        TabStore store(nullptr);
        QSignalSpy spy(&store, &TabStore::activeTabChanged);
        // An id that is not open is accepted and announced, but no tab is added for it. Callers of
        // activeTab() must therefore expect an empty result.
        store.setActiveTab(u"term"_s);
        QCOMPARE(store.activeTabId(), u"term"_s);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.openTabs().size(), 1);
        QVERIFY(!store.activeTab());
    }

    void survivesRestart()
    {
        {
            // Here the storage closes along with the store, so the second pair has to read
            // everything back from the file.
            LocalStorage storage(path());
            TabStore store(&storage);
            store.openTab(u"students"_s, {u"Students"_s, {}});
            store.openTab(u"results"_s, {u"Maths Sheet"_s, QJsonObject{{u"subjectClassId"_s, u"sc-9"_s}}});
            // Makes a tab other than the last opened one active, so a restored strip that simply
            // picked its last tab would fail.
            store.setActiveTab(u"students"_s);
            store.toggleSidebar();
            store.setCommandPaletteOpen(true);
        }
        LocalStorage storage(path());
        const QJsonObject saved = QJsonDocument::fromJson(storage.getItem(TabStore::kStorageKey)->toUtf8()).object();
        // The -1 stands for a missing or non-numeric version, which would otherwise read as 0 and
        // pass.
        QCOMPARE(saved.value(u"version"_s).toInt(-1), 0);
        QVERIFY(!saved.value(u"state"_s).toObject().contains(u"isCommandPaletteOpen"_s));

        TabStore store(&storage);
        QCOMPARE(ids(store), (QStringList{u"dashboard"_s, u"students"_s, u"results"_s}));
        QCOMPARE(store.activeTabId(), u"students"_s);
        QCOMPARE(store.tab(u"students"_s)->title, u"Students"_s);
        QCOMPARE(store.tab(u"results"_s)->params.toObject().value(u"subjectClassId"_s).toString(), u"sc-9"_s);
        // A tab opened without params comes back with an undefined value, not with null or an
        // empty object.
        QVERIFY(store.tab(u"students"_s)->params.isUndefined());
        QVERIFY(!store.tab(u"dashboard"_s)->closable);
        QVERIFY(!store.isSidebarExpanded());
        QVERIFY(!store.isCommandPaletteOpen());
    }

    // Every row must end in the default state. Where a row holds a collapsed sidebar or another
    // active tab, the defaults show that those values were refused.
    void unreadableSavedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << u"{state: nope"_s;
        // The fields are well formed here; version 1 alone makes the whole entry count as
        // unreadable.
        QTest::newRow("other version")
            << uR"({"state":{"activeTabId":"students","isSidebarExpanded":false},"version":1})"_s;
        QTest::newRow("no version") << uR"({"state":{"activeTabId":"students","isSidebarExpanded":false}})"_s;
        QTest::newRow("a list") << u"[1,2,3]"_s;
        QTest::newRow("wrong field types")
            << uR"({"state":{"activeTabId":7,"openTabs":{"id":"x"},"isSidebarExpanded":"no"},"version":0})"_s;
        // An object without an id, a number and an empty string each yield no tab, and a list left
        // with none falls back to the dashboard.
        QTest::newRow("no readable tab") << uR"({"state":{"openTabs":[{"title":"x"},5,""]},"version":0})"_s;
    }
    void unreadableSavedEntries()
    {
        QFETCH(QString, text);
        LocalStorage storage(path());
        storage.setItem(TabStore::kStorageKey, text);
        TabStore store(&storage);
        QCOMPARE(ids(store), QStringList{u"dashboard"_s});
        QCOMPARE(store.activeTabId(), u"dashboard"_s);
        QVERIFY(store.isSidebarExpanded());
    }

    void savedFieldsAreLaidOverOneByOne()
    {
        LocalStorage storage(path());
        // Only the sidebar field is present. It is applied, while the tabs and the active id,
        // which are absent, keep their defaults.
        storage.setItem(TabStore::kStorageKey, uR"({"state":{"isSidebarExpanded":false},"version":0})"_s);
        TabStore store(&storage);
        QVERIFY(!store.isSidebarExpanded());
        QCOMPARE(ids(store), QStringList{u"dashboard"_s});
        QCOMPARE(store.activeTabId(), u"dashboard"_s);
    }

    void paletteFlagIsNotPersisted()
    {
        LocalStorage storage(path());
        TabStore store(&storage);
        QSignalSpy spy(&store, &TabStore::commandPaletteChanged);
        store.toggleCommandPalette();
        store.toggleCommandPalette();
        store.setCommandPaletteOpen(false);
        // Three calls give two signals: closed to open, open to closed, then a set to the value it
        // already has, which is silent.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!storage.getItem(TabStore::kStorageKey));
    }

    // A gate that holds a change back leaves the tabs and what was saved as they were and sees the
    // change as it would be made; its proceed makes the change without asking again.
    void leaveGateHoldsChangesBack_data()
    {
        // The number picks the call in the switch of the test. nextActive is both what the gate
        // must be told and what must be active once the change is made.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("nextActive");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QStringList>("after");
        // Open at the start: dashboard, students, results (with params), expenses; expenses is active.
        QTest::newRow("activate another") << 0 << u"results"_s << QString()
                                          << QStringList{u"dashboard"_s, u"students"_s, u"results"_s, u"expenses"_s};
        QTest::newRow("open a new tab") << 1 << u"timetable"_s << QString()
                                        << QStringList{u"dashboard"_s, u"students"_s, u"results"_s, u"expenses"_s,
                                                       u"timetable"_s};
        QTest::newRow("close the active tab") << 2 << u"results"_s << u"expenses"_s
                                              << QStringList{u"dashboard"_s, u"students"_s, u"results"_s};
        // The gate is asked even when the active tab stays: results closes, and expenses is
        // reported as the next active tab although it is active already.
        QTest::newRow("close another tab") << 3 << u"expenses"_s << u"results"_s
                                           << QStringList{u"dashboard"_s, u"students"_s, u"expenses"_s};
    }

    void leaveGateHoldsChangesBack()
    {
        QFETCH(int, op);
        QFETCH(QString, nextActive);
        QFETCH(QString, closed);
        QFETCH(QStringList, after);
        LocalStorage storage(path());
        TabStore store(&storage);
        const QJsonObject params{{u"subjectClassId"_s, u"sc-1"_s}};
        store.openTab(u"students"_s);
        store.openTab(u"results"_s, {u"Sheet"_s, params});
        store.openTab(u"expenses"_s);
        const QStringList before = ids(store);
        // Taken after the setup and before the gate is set, so it holds exactly what a refused
        // change must leave in storage.
        const std::optional<QString> saved = storage.getItem(TabStore::kStorageKey);

        QObject owner;
        QList<TabChange> asked;
        std::function<void()> later;
        store.setLeaveGate(&owner, [&](const TabChange &change, const std::function<void()> &proceed) {
            asked.append(change);
            // Keeps a copy, because the change is made long after this call has returned.
            // Returning false is what holds it back.
            later = proceed;
            return false;
        });
        QSignalSpy changed(&store, &TabStore::changed);
        switch (op) {
        case 0:
            store.setActiveTab(u"results"_s);
            break;
        case 1:
            store.openTab(u"timetable"_s);
            break;
        case 2:
            store.closeTab(u"expenses"_s);
            break;
        case 3:
            store.closeTab(u"results"_s);
            break;
        }
        QCOMPARE(ids(store), before);
        QCOMPARE(store.activeTabId(), u"expenses"_s);
        QCOMPARE(storage.getItem(TabStore::kStorageKey), saved);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().nextActiveId, nextActive);
        QCOMPARE(asked.first().closedId, closed);
        // Only results was opened with params, so only rows that activate or close it can show
        // that the gate receives them.
        if (nextActive == u"results"_s)
            QCOMPARE(asked.first().nextParams, QJsonValue(params));
        if (closed == u"results"_s)
            QCOMPARE(asked.first().closedParams, QJsonValue(params));

        // The gate is still set and would refuse again, so the change can only go through if
        // proceed bypasses it.
        later();
        QCOMPARE(asked.size(), 1); // not asked again
        QCOMPARE(ids(store), after);
        QCOMPARE(store.activeTabId(), nextActive);
        const TabStore reread(&storage);
        QCOMPARE(reread.activeTabId(), nextActive);
        QCOMPARE(ids(reread), after);
    }

    // The gate belongs to its owner: another owner's removal leaves it, and it lapses with its owner
    // (a workspace made while the last one is still being torn down keeps its own gate).
    void leaveGateFollowsItsOwner()
    {
        TabStore store(nullptr);
        store.openTab(u"students"_s);
        int asked = 0;
        // Counts each question and refuses without ever calling proceed, so a refused change is
        // simply dropped.
        auto refuse = [&asked](const TabChange &, const std::function<void()> &) {
            ++asked;
            return false;
        };
        // Held by pointer so that this owner can be destroyed in the middle of the test.
        auto first = std::make_unique<QObject>();
        QObject second;
        store.setLeaveGate(first.get(), refuse);
        // Setting a gate replaces the one before: the next change is asked about once, not twice.
        // The removal by the first owner then has no effect, as the gate is no longer its own.
        store.setLeaveGate(&second, refuse);
        store.removeLeaveGate(first.get());
        store.setActiveTab(TabStore::kDashboard);
        QCOMPARE(asked, 1);
        QCOMPARE(store.activeTabId(), u"students"_s);
        store.removeLeaveGate(&second);
        store.setActiveTab(TabStore::kDashboard);
        QCOMPARE(store.activeTabId(), TabStore::kDashboard);

        store.setLeaveGate(first.get(), refuse);
        // The owner goes without removing its gate. The next change passes and the count stays at
        // 1, so the gate is not called after its owner is gone.
        first.reset();
        store.setActiveTab(u"students"_s);
        QCOMPARE(asked, 1);
        QCOMPARE(store.activeTabId(), u"students"_s);
    }
};

// Runs on a QCoreApplication, so the test needs no display; the store and its storage use no
// widgets.
QTEST_GUILESS_MAIN(TabStoreTest)
#include "TabStoreTest.moc"
