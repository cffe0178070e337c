/*
 * Drives the command palette on a seeded sandbox that is synced once and then taken down, so what
 * it finds has to come from the offline cache. Setup picks one student, staff member, class arm
 * and subject, and every case works on these and on the same palette. Rows are recognised by ids
 * made of a kind and a record id, such as "student:" and the _id. Choosing a row leaves a request
 * in the tab store; the screen then built takes it and opens the record. The last case takes the
 * request itself, to see which version of the record it carries.
 */
#include "SignedInSandbox.h"

#include "data/OfflineCache.h"
#include "screens/classes/ClassArmCard.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/classes/EditClassArmDialog.h"
#include "screens/staff/StaffProfileDialog.h"
#include "screens/staff/StaffScreen.h"
#include "screens/students/StudentProfileDialog.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectTableModel.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/CommandPalette.h"
#include "shell/ShellSync.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// The command palette finds the school's people and classes from the device's copy: signed in, synced
// once, then with the service unreachable, typing a student's name, registration number or guardian's
// phone finds the student, and choosing the row opens the student's profile.
class PaletteSearchTest : public QObject {
    Q_OBJECT
private:
    // Declared before the window, so it is destroyed after it: the palette inside the window holds
    // pointers to the tabs and the sync.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child; never deleted here.
    CommandPalette *m_palette = nullptr;
    QJsonObject m_student; // as the service lists it
    QJsonObject m_staff;
    QJsonObject m_arm;
    QJsonObject m_subject; // the last the service lists, on a later page of the curriculum

    // Takes the eighth entry of the list. A failed request, a missing list or a shorter one all
    // end in an empty object, which initTestCase checks for.
    QJsonObject first(const QString &path, const QString &list)
    {
        return m_env.sandbox.get(path, m_env.token()).object().value(list).toArray().at(7).toObject();
    }

    // Replaces the text by key presses, so the palette searches as it does for a user. Backspace
    // clears what an earlier case typed, even where the new text is empty.
    void typeInto(const QString &text)
    {
        QLineEdit *field = m_palette->searchField();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Finds a row by the id stored with it, not by its title, since two people may share a name.
    // Gives -1 when the record is not listed.
    int rowOf(const QString &id) const
    {
        for (int i = 0; i < m_palette->list()->count(); ++i)
            if (m_palette->list()->item(i)->data(Qt::UserRole).toString() == id)
                return i;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start());
        // Runs the event loop until the coroutine ends. It has to come before the service goes
        // down, or the cache would have nothing to search.
        QVERIFY(QCoro::waitFor(m_env.shellSync->pushThenSyncDown())); // the sign-in's sync fills the copy
        m_student = first(u"/student?limit=20"_s, u"students"_s);
        m_staff = first(u"/staff?limit=20"_s, u"staffMembers"_s);
        // The arms come grouped by section; one from a later group.
        QJsonArray arms;
        // Flattens the groups into one list. With three arms to a group, for example, index 7
        // would be the second arm of the third group.
        for (const QJsonValue group :
             m_env.sandbox.get(u"/class?limit=200"_s, m_env.token()).object().value("data").toArray())
            for (const QJsonValue arm : group.toObject().value("classes").toArray())
                arms.append(arm);
        QVERIFY(arms.size() > 7);
        m_arm = arms.at(7).toObject();
        const QJsonArray subjects =
            m_env.sandbox.get(u"/subject?limit=200"_s, m_env.token()).object().value("data").toArray();
        // The last subject has to lie beyond the first page, because choosingARecordOpensIt
        // expects the table to have turned to a later one.
        QVERIFY(subjects.size() > 10);
        m_subject = subjects.last().toObject();
        QVERIFY(!m_student.isEmpty() && !m_staff.isEmpty() && !m_arm.isEmpty());
        QVERIFY(m_env.sandbox.down()); // from here on nothing reaches the service
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        m_palette = new CommandPalette(m_env.tabs.get(), m_env.shellSync.get(), m_window.get());
        m_palette->setSearchSource(m_env.data->offlineCache());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Opened through the tab store, as the rest of the shell does it; the palette must follow
        // at once, since the next line does not wait.
        m_env.tabs->setCommandPaletteOpen(true);
        QVERIFY(m_palette->isVisible());
        // Every student and staff member the service lists is in the copy the palette searches.
        m_env.sandbox.up();
        // The service reports the total apart from the list, so one student is enough to ask for.
        // The staff are counted from the list itself, so there the limit must exceed their number.
        const int students = m_env.sandbox.get(u"/student?limit=1"_s, m_env.token()).object().value("total").toInt();
        const qsizetype staff =
            m_env.sandbox.get(u"/staff?limit=300"_s, m_env.token()).object().value("staffMembers").toArray().size();
        QVERIFY(m_env.sandbox.down());
        // Guards the comparison below: with both counts at 0, a single searchable entry would
        // satisfy it.
        QVERIFY(students > 100 && staff > 5);
        // Strictly greater, because the search also holds classes and subjects on top of all the
        // students and staff.
        QVERIFY(m_palette->search().size() > students + staff);
    }

    // Runs after initTestCase, so the rows can be built from the student picked there.
    void findsAStudentOffline_data()
    {
        QTest::addColumn<QString>("typed");
        const QString phone = m_student.value("nextOfKin").toObject().value("phoneNumber").toString();
        // Two fields typed as one text, so the search has to match across the first and the middle
        // name.
        QTest::newRow("first name and middle name")
            << m_student.value("firstName").toString() + u" "_s + m_student.value("middleName").toString();
        QTest::newRow("surname, capitals") << m_student.value("lastName").toString().toUpper();
        QTest::newRow("registration number, lower case") << m_student.value("registrationNumber").toString().toLower();
        QTest::newRow("guardian phone") << phone;
        // Drops the leading 0 and splits the rest: 08099990000 gives 809, 999 and 0000, typed as
        // "+234 809 999 0000". It must find the student whose number is stored in the local form.
        QTest::newRow("guardian phone with country code and spaces")
            << u"+234 "_s + phone.mid(1, 3) + u" "_s + phone.mid(4, 3) + u" "_s + phone.mid(7);
    }
    void findsAStudentOffline()
    {
        QFETCH(QString, typed);
        typeInto(typed);
        const QString id = u"student:"_s + m_student.value("_id").toString();
        // Polls for up to two seconds, so the list need not be complete straight after the last
        // key.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(id) >= 0, 2000);
    }

    void findsStaffClassesAndSubjects_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::newRow("staff by e-mail") << m_staff.value("email").toString() << u"staff"_s;
        QTest::newRow("staff by surname") << m_staff.value("surname").toString() << u"staff"_s;
        // This word and the one in the next row are fixed, not taken from m_arm or m_subject, so
        // these rows ask only for some result of the right kind.
        QTest::newRow("class arm") << u"JSS1"_s << u"class"_s;
        QTest::newRow("subject") << u"Mathematics"_s << u"subject"_s;
    }
    void findsStaffClassesAndSubjects()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        typeInto(typed);
        bool found = false;
        // One row of the expected kind is enough; rows of other kinds may stand beside it.
        for (int i = 0; i < m_palette->list()->count(); ++i)
            found = found || m_palette->list()->item(i)->data(Qt::UserRole).toString().startsWith(kind + u':');
        QVERIFY2(found, qPrintable(m_palette->shownTitles().join(u" | "_s)));
        // The typed e-mail or surname belongs to m_staff, so here that very person must be listed.
        if (kind == u"staff"_s)
            QVERIFY(rowOf(u"staff:"_s + m_staff.value("_id").toString()) >= 0);
    }

    // More matches than rows are said, never dropped in silence.
    void manyMatchesSayHowManyMore()
    {
        typeInto(u"a"_s + u"n"_s); // a common pair of letters in Nigerian names
        // The closing row carries the id "more" without a kind, so it cannot be mistaken for a
        // record. It must also come last, after the matches it speaks of.
        QVERIFY(rowOf(u"more"_s) >= 0);
        QVERIFY(m_palette->shownTitles().last().contains(u"more record"_s));
    }

    // Down to the record's row, then Enter, from the keyboard.
    void choose(const QString &typed, const QString &id)
    {
        // Choosing a row closes the palette, so each call opens it again first.
        m_env.tabs->setCommandPaletteOpen(true);
        typeInto(typed);
        const int row = rowOf(id);
        QVERIFY2(row >= 0, qPrintable(m_palette->shownTitles().join(u" | "_s)));
        // One press for each row between the current one and the target: from row 0 to row 3 that
        // is three. The keys go to the search field, where the focus stays while the user types.
        for (int i = m_palette->list()->currentRow(); i < row; ++i)
            QTest::keyClick(m_palette->searchField(), Qt::Key_Down);
        QTest::keyClick(m_palette->searchField(), Qt::Key_Return);
        QVERIFY(!m_env.tabs->isCommandPaletteOpen());
    }

    void choosingAStudentOpensTheProfile()
    {
        // The registration number is typed rather than the name, which other students may share.
        choose(m_student.value("registrationNumber").toString(), u"student:"_s + m_student.value("_id").toString());
        QCOMPARE(m_env.tabs->activeTabId(), u"students"_s);
        // The students screen built for the tab opens on that student's profile, from the device's copy.
        QWidget host;
        host.resize(1280, 840);
        auto *layout = new QVBoxLayout(&host);
        // No workspace runs here, so the test builds the screen that the tab would show. The
        // request must already be waiting in the tab store at that point.
        auto *screen = new StudentsScreen(m_env.context(), &host);
        layout->addWidget(screen);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        StudentProfileDialog *profile = nullptr;
        // The dialog may not exist yet when the screen is first shown, so it is looked up again on
        // every try.
        QTRY_VERIFY_WITH_TIMEOUT((profile = host.findChild<StudentProfileDialog *>()) && profile->isOpen(), 5000);
        QCOMPARE(profile->student().value("_id"), m_student.value("_id"));
        QVERIFY(!m_env.tabs->takeRequest(u"students"_s)); // taken once, by the screen
    }

    // The screen built for the chosen record's tab opens on the record itself, from the device's copy.
    void choosingARecordOpensIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("staff member: profile") << u"staff"_s;
        QTest::newRow("class arm: card focused, edit form open") << u"class"_s;
        QTest::newRow("subject: row selected on its page") << u"subject"_s;
    }
    void choosingARecordOpensIt()
    {
        QFETCH(QString, kind);
        // Any kind other than staff and class is treated as the subject, here and in the two
        // choices below.
        const QJsonObject record = kind == u"staff"_s ? m_staff : kind == u"class"_s ? m_arm : m_subject;
        // The arm's code and subclass are joined without a space: JSS1 and A would be typed as
        // JSS1A.
        const QString typed = kind == u"staff"_s   ? m_staff.value("email").toString()
                              : kind == u"class"_s ? m_arm.value("code").toString() + m_arm.value("subclass").toString()
                                                   : m_subject.value("subjectName").toString();
        const QString id = record.value("_id").toString();
        choose(typed, kind + u':' + id);
        // The tab ids are not the kinds with which the row ids begin, so they are mapped here; the
        // one for staff is "staffs".
        const QString tab = kind == u"staff"_s ? u"staffs"_s : kind == u"class"_s ? u"classes"_s : u"subjects"_s;
        QCOMPARE(m_env.tabs->activeTabId(), tab);
        QWidget host;
        host.resize(1280, 840);
        auto *layout = new QVBoxLayout(&host);
        if (kind == u"staff"_s) {
            layout->addWidget(new StaffScreen(m_env.context(), &host));
            host.show();
            StaffProfileDialog *profile = nullptr;
            // Waits for the right member and not just for a dialog, which may be there before it
            // is filled.
            QTRY_VERIFY_WITH_TIMEOUT((profile = host.findChild<StaffProfileDialog *>()) && profile->showsMember(id),
                                     5000);
        } else if (kind == u"class"_s) {
            auto *screen = new ClassesScreen(m_env.context(), &host);
            layout->addWidget(screen);
            host.show();
            QTRY_VERIFY_WITH_TIMEOUT(screen->editDialog()->isOpen(), 5000);
            QCOMPARE(screen->editDialog()->arm().value("_id").toString(), id);
            ClassArmCard *card = nullptr;
            // Cards exist only for the arms on show, so finding none means the screen did not turn
            // to the arm's place.
            for (ClassArmCard *c : screen->cards())
                if (c->arm().value("_id").toString() == id)
                    card = c;
            QVERIFY2(card, "the arm's card is on the page shown");
            // The open edit form may have taken the focus from the card, so the card, something
            // inside it and the form are all accepted.
            QVERIFY(card->hasFocus() || card->isAncestorOf(QApplication::focusWidget()) ||
                    screen->editDialog()->isAncestorOf(QApplication::focusWidget()));
        } else {
            auto *screen = new SubjectsScreen(m_env.context(), &host);
            layout->addWidget(screen);
            host.show();
            QTableView *table = screen->subjectTable();
            // The row can be selected only once its page is loaded, so the selection is the sign
            // that the screen is done.
            QTRY_VERIFY_WITH_TIMEOUT(table->selectionModel()->hasSelection(), 5000);
            const QModelIndex current = table->currentIndex();
            QVERIFY(table->selectionModel()->isRowSelected(current.row(), {}));
            const auto *model = qobject_cast<SubjectTableModel *>(table->model());
            // The subject is the last in the service's list, so staying on page 1 would mean the
            // request was not followed.
            QVERIFY(model && model->page() > 1); // turned to the page that holds it
            // Compares ids, because a row number says nothing about which subject stands in it
            // after the page was turned.
            QCOMPARE(model->subjectAt(current.row())->id, id);
            QVERIFY(table->isVisibleTo(&host));
            QVERIFY(!table->visualRect(current).isEmpty());
        }
        QVERIFY(!m_env.tabs->takeRequest(tab)); // taken once, by the screen
    }

    // The palette keeps only what it searches: the record handed to the screen is read from the
    // device's copy when the row is chosen, as the copy holds it then, even when a sync has since
    // rewritten the page with the student elsewhere on it.
    void choosingReadsTheRecordAsTheCopyHoldsItNow()
    {
        OfflineCache *cache = m_env.data->offlineCache();
        const QString id = m_student.value("_id").toString();
        m_env.tabs->setCommandPaletteOpen(true);
        typeInto(m_student.value("registrationNumber").toString());
        // The row is found before the cache is changed, so it was built from the old copy of the
        // student.
        const int row = rowOf(u"student:"_s + id);
        QVERIFY2(row >= 0, qPrintable(m_palette->shownTitles().join(u" | "_s)));
        QString pageKey;
        std::optional<CachedResponse> page;
        for (const QString &key : cache->keys()) {
            // Looks only at cached student lists and stops taking pages once one has been found,
            // so the key and the content belong together.
            if (!key.startsWith(u"/student:"_s) || pageKey.size())
                continue;
            const auto cached = cache->getExact(key);
            for (const QJsonValue v : cached->data.toObject().value("students").toArray())
                if (v.toObject().value("_id").toString() == id) {
                    pageKey = key;
                    page = cached;
                }
        }
        QVERIFY2(page, "the student is on a cached page");
        // The page again, its order reversed and the student's guardian given a new number.
        QJsonArray reversed;
        // Prepending turns the order round: on a page of 20, the entry at index 7 moves to index
        // 12. A record read back by its old position would be someone else's.
        for (const QJsonValue v : page->data.toObject().value("students").toArray()) {
            QJsonObject r = v.toObject();
            if (r.value("_id").toString() == id)
                r.insert(u"nextOfKin"_s, QJsonObject{{u"fullName"_s, u"Amaka Obi"_s}, {u"phoneNumber"_s, u"08099990000"_s}});
            reversed.prepend(r);
        }
        // Starts from the whole cached body, so that everything beside the list, such as a total,
        // stays as it was.
        QJsonObject body = page->data.toObject();
        body.insert(u"students"_s, reversed);
        // Written under the same key, as a later sync would do. Nothing is typed afterwards, so
        // the palette still shows the row from the earlier search.
        cache->put(pageKey, body, u"/student"_s);
        for (int i = m_palette->list()->currentRow(); i < row; ++i)
            QTest::keyClick(m_palette->searchField(), Qt::Key_Down);
        QTest::keyClick(m_palette->searchField(), Qt::Key_Return);
        // Put back before the first check, because a failed check leaves the function and the
        // changed page would stay for the other cases.
        cache->put(pageKey, page->data, u"/student"_s); // as the service has it, for the other cases
        // No screen is built here, so the test takes the request itself, which also keeps it from
        // reaching a later case.
        const std::optional<QJsonObject> request = m_env.tabs->takeRequest(u"students"_s);
        QVERIFY(request);
        const QJsonObject record = request->value("record").toObject();
        QCOMPARE(record.value("_id").toString(), id);
        QCOMPARE(record.value("registrationNumber"), m_student.value("registrationNumber"));
        // The new number exists only in the rewritten page, so finding it shows that the record
        // was read at the moment of choosing.
        QCOMPARE(record.value("nextOfKin").toObject().value("phoneNumber").toString(), u"08099990000"_s);
    }
};

// The palette and the screens are widgets that take key events and focus, so the full application
// is needed.
QTEST_MAIN(PaletteSearchTest)
#include "PaletteSearchTest.moc"
