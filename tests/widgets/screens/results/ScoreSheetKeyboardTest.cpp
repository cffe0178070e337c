#include "SignedInSandbox.h"

#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreSheetDrafts.h"
#include "screens/results/ScoreSheetModel.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"
#include "data/SessionStore.h"
#include "kit/ErrorBanner.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

// A whole class's marks typed with the keyboard alone (and a few clicks) into the score sheet's table,
// saved, and read back from the sandbox student by student: every mark must sit on the student it was
// typed for, whatever mix of Tab, Shift+Tab, Enter, arrows and clicks took the cursor there.
class ScoreSheetKeyboardTest : public QObject {
    Q_OBJECT
private:
    static constexpr int kStudents = 60;
    SignedInSandbox m_env;
    QString m_teacherToken;
    QString m_allocation;
    QJsonObject m_period;
    std::unique_ptr<QWidget> m_window;
    ResultsScreen *m_screen = nullptr;

    ScoreSheetView *sheet() const { return m_screen->scoreSheet(); }
    ScoreTableView *table() const { return sheet()->table(); }
    ScoreSheetModel *model() const { return sheet()->model(); }

    QHash<QString, QJsonObject> storedScores()
    {
        QHash<QString, QJsonObject> out;
        const QJsonObject sheet =
            m_env.sandbox.get("/result/get-assignment?subjectClass=" + m_allocation, m_teacherToken)
                .payload()
                .toObject();
        for (const QJsonValue &v : sheet.value("assignments").toArray())
            out.insert(v.toObject().value("studentId").toObject().value("_id").toString(), v.toObject());
        return out;
    }

    bool openSheet(bool toTable = true)
    {
        TabStore *tabs = m_env.tabs.get();
        if (tabs->tab(u"results"_s))
            tabs->closeTab(u"results"_s);
        tabs->openTab(u"results"_s, {u"Sheet"_s, QJsonObject{{"subjectClassId", m_allocation}}});
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_screen = new ResultsScreen(m_env.context(), m_window.get());
        layout->addWidget(m_screen);
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return false;
        if (!waitUntil([&] { return !sheet()->isLoading() && sheet()->subjectClassId() == m_allocation; }))
            return false;
        // The whole class on one page, then Ctrl+2: the table, its first mark current.
        model()->setPageSize(100);
        if (!toTable)
            return model()->rowCount() == kStudents;
        QTest::keyClick(m_window.get(), Qt::Key_2, Qt::ControlModifier);
        // The table has the keys, its first mark current.
        return model()->rowCount() == kStudents && QApplication::focusWidget() == table();
    }

    bool saveAndWait()
    {
        QSignalSpy spy(sheet(), &ScoreSheetView::saveFinished);
        QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
        // A refusal answers at once, a save when the service has answered.
        if (spy.isEmpty() && !spy.wait(15000))
            return false;
        return spy.first().at(0).toBool();
    }

    // The widget a click at a cell reaches: the open editor when one covers it, else the viewport.
    void clickCell(const QModelIndex &index)
    {
        const QPoint centre = table()->visualRect(index).center();
        QWidget *target = table()->viewport()->childAt(centre);
        QTest::mouseClick(target ? target : table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          target ? target->mapFrom(table()->viewport(), centre) : centre);
    }

    QWidget *typingTarget() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : table();
    }

    // Each key to the widget that has the focus when it is pressed, as a keyboard delivers it: the
    // first digit opens the cell's editor, the next ones go to that editor.
    void typeKeys(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(typingTarget(), QString(c));
    }

    // Sheet rows (in order) of students the service holds no score for.
    QList<int> unscoredRows()
    {
        const QHash<QString, QJsonObject> stored = storedScores();
        QList<int> out;
        for (int r = 0; r < model()->rows().size(); ++r)
            if (!stored.contains(model()->rows().at(r).studentId))
                out.append(r);
        return out;
    }

    // Stores marks for one student as the examination office would.
    bool storeMarks(const QString &regNumber, const QJsonObject &marks)
    {
        QJsonObject row{{"registrationNumber", regNumber},
                        {"term", m_period.value("term")},
                        {"session", m_period.value("session")}};
        for (auto it = marks.begin(); it != marks.end(); ++it)
            row.insert(it.key(), it.value());
        const QString office = m_env.sandbox.signIn(SandboxProcess::examOfficerEmail());
        return m_env.sandbox
                   .call("POST", "/result/add-assignment/" + m_allocation,
                         QJsonObject{{"assignments", QJsonArray{row}}}, office)
                   .status == 200;
    }

    // Keys as written in a test row: text is typed, <Name> is that key.
    void pressKeys(const QString &keys)
    {
        static const QHash<QString, Qt::Key> named{
            {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down}, {"Left", Qt::Key_Left},
            {"Right", Qt::Key_Right}, {"Tab", Qt::Key_Tab},   {"Enter", Qt::Key_Return},
            {"Esc", Qt::Key_Escape},  {"F2", Qt::Key_F2},     {"Del", Qt::Key_Delete}};
        static const QRegularExpression token(QStringLiteral("<(\\w+)>|([^<\\s]+)"));
        for (auto it = token.globalMatch(keys); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedLength(1) > 0) {
                QVERIFY2(named.contains(m.captured(1)), qPrintable(m.captured(1)));
                QTest::keyClick(typingTarget(), named.value(m.captured(1)));
            } else {
                typeKeys(m.captured(2));
            }
        }
    }

    // Whether what the service holds for a student is exactly `wanted` (no record when empty).
    static QString differences(const QJsonObject &stored, const QJsonObject &wanted)
    {
        QStringList out;
        for (const char *k : {"firstCA", "secondCA", "thirdCA", "exam"}) {
            const QString key = QLatin1String(k);
            if (wanted.contains(key) != stored.contains(key) ||
                (wanted.contains(key) && wanted.value(key).toDouble() != stored.value(key).toDouble(-1)))
                out.append(u"%1: stored %2, wanted %3"_s.arg(
                    key, stored.contains(key) ? QString::number(stored.value(key).toDouble()) : u"nothing"_s,
                    wanted.contains(key) ? QString::number(wanted.value(key).toDouble()) : u"nothing"_s));
        }
        return out.join(u"; "_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_env.start(SandboxProcess::teacherEmail()));
        m_teacherToken = m_env.sandbox.signIn(SandboxProcess::teacherEmail());
        const QString teacherId = m_env.data->sessionStore()->state().user->value("_id").toString();
        QJsonObject allocation;
        for (const QJsonValue &g :
             m_env.sandbox.get("/subject-class/get?limit=200&teacher=" + teacherId, m_teacherToken)
                 .object()
                 .value("data")
                 .toArray())
            for (const QJsonValue &c : g.toObject().value("classes").toArray())
                if (allocation.isEmpty())
                    allocation = c.toObject();
        QVERIFY(!allocation.isEmpty());
        m_allocation = allocation.value("_id").toString();
        m_period = m_env.sandbox.get("/staff/last-term-session", m_teacherToken).payload().toObject();

        // The class grows to 60 students, as a large secondary class is.
        const QString armId = allocation.value("class").toObject().value("_id").toString();
        const int have = int(m_env.sandbox.get("/result/get-assignment?subjectClass=" + m_allocation, m_teacherToken)
                                 .payload()
                                 .toObject()
                                 .value("students")
                                 .toArray()
                                 .size());
        QVERIFY(have > 0 && have <= kStudents);
        QJsonArray admit;
        for (int i = have; i < kStudents; ++i)
            admit.append(QJsonObject{{"firstName", u"Keyed"_s},
                                     {"lastName", u"Student %1"_s.arg(i + 1)},
                                     {"registrationNumber", u"KEY/%1"_s.arg(i + 1, 3, 10, QChar('0'))},
                                     {"gender", i % 2 ? u"female"_s : u"male"_s},
                                     {"classId", armId},
                                     {"address", u"1 School Road"_s},
                                     {"city", u"Ikeja"_s},
                                     {"state", u"Lagos"_s},
                                     {"nextOfKinFullname", u"Parent %1"_s.arg(i + 1)},
                                     {"nextOfKinRelationship", u"Mother"_s}});
        const QString director = m_env.sandbox.signIn(SandboxProcess::directorEmail());
        const auto reply =
            m_env.sandbox.call("POST", "/student/bulk-create", QJsonObject{{"students", admit}}, director);
        QVERIFY2(reply.status > 0 && reply.status < 300, reply.body.constData());
    }

    void init()
    {
        m_env.sandbox.up();
        m_env.sandbox.resetControls();
        m_env.monitor.setOnline(true);
        m_env.data->mutationQueue()->clearQueue();
        m_env.data->schoolStore()->setAcademicPeriod(m_period.value("session").toString(),
                                                     m_period.value("term").toString());
        ScoreSheetDrafts::instance().clear(m_env.data->localStorage());
    }

    void cleanup()
    {
        m_screen = nullptr;
        m_window.reset();
        m_env.settle();
        m_env.sandbox.clearLog();
    }

    // Keys on a student's marks in the table, from the first CA cell, then Ctrl+S; what the service
    // holds afterwards for that student and the one below. Students nobody typed for hold nothing.
    void keysEndInTheStoredMarks_data()
    {
        QTest::addColumn<QJsonObject>("before"); // the student's stored marks before
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QJsonObject>("after");
        QTest::addColumn<QJsonObject>("below"); // the next student's, who had none

        const QJsonObject none;
        QTest::newRow("typing replaces a stored mark (7 on 15 is 7, not 157)")
            << QJsonObject{{"firstCA", 15}} << "7 <Tab>" << QJsonObject{{"firstCA", 7}} << none;
        QTest::newRow("Down stores and moves down (18 on 6 is 18, not 618)")
            << QJsonObject{{"firstCA", 6}} << "18 <Down> 9 <Enter>" << QJsonObject{{"firstCA", 18}}
            << QJsonObject{{"firstCA", 9}};
        QTest::newRow("arrows over a stored mark, then typing, replace it (18 on 6 is 18)")
            << QJsonObject{{"firstCA", 6}} << "<Down> <Up> <Right> <Left> 18 <Enter>" << QJsonObject{{"firstCA", 18}}
            << none;
        QTest::newRow("Up after Down comes back and replaces")
            << none << "4 <Down> 5 <Up> 12 <Enter>" << QJsonObject{{"firstCA", 12}} << QJsonObject{{"firstCA", 5}};
        QTest::newRow("Right after typing goes to the next mark")
            << none << "15 <Right> 7 <Right> 8 <Right> 45 <Enter>"
            << QJsonObject{{"firstCA", 15}, {"secondCA", 7}, {"thirdCA", 8}, {"exam", 45}} << none;
        QTest::newRow("Left after typing goes back and replaces")
            << none << "4 <Tab> 5 <Left> 12 <Enter>" << QJsonObject{{"firstCA", 12}, {"secondCA", 5}} << none;
        QTest::newRow("one digit on the exam replaces it (5 on 4 is 5, not 45)")
            << QJsonObject{{"exam", 4}} << "<Tab> <Tab> <Tab> 5 <Enter>" << QJsonObject{{"exam", 5}} << none;
        QTest::newRow("F2 keeps the text: Left and Right move the text cursor")
            << QJsonObject{{"firstCA", 1}} << "<F2> <Left> 1 <Right> .5 <Enter>" << QJsonObject{{"firstCA", 11.5}}
            << none;
        QTest::newRow("Escape puts back the stored mark") << QJsonObject{{"firstCA", 15}} << "7 <Esc> <Tab> 8 <Enter>"
                                                          << QJsonObject{{"firstCA", 15}, {"secondCA", 8}} << none;
        QTest::newRow("Escape after F2 puts back the stored mark")
            << QJsonObject{{"firstCA", 15}} << "<F2> 9 <Esc> <Down> 3 <Enter>" << QJsonObject{{"firstCA", 15}}
            << QJsonObject{{"firstCA", 3}};
        QTest::newRow("Escape on a blank cell leaves it blank")
            << none << "7 <Esc> <Tab> 3 <Enter>" << QJsonObject{{"secondCA", 3}} << none;
        QTest::newRow("Enter without typing moves on")
            << none << "<Enter> 9 <Enter>" << QJsonObject{{"secondCA", 9}} << none;
        QTest::newRow("a typed 0 is stored as 0") << none << "0 <Enter>" << QJsonObject{{"firstCA", 0}} << none;
        QTest::newRow("Delete clears a stored mark, which is sent as 0")
            << QJsonObject{{"firstCA", 15}, {"exam", 40}} << "<Del> <Enter>"
            << QJsonObject{{"firstCA", 0}, {"exam", 40}} << none;
    }

    void keysEndInTheStoredMarks()
    {
        QFETCH(QJsonObject, before);
        QFETCH(QString, keys);
        QFETCH(QJsonObject, after);
        QFETCH(QJsonObject, below);
        QVERIFY(openSheet());
        QCOMPARE(model()->noOfCa(), 3);
        // Two students one under the other, and one further down, that the service holds nothing for.
        const QList<int> fresh = unscoredRows();
        int at = -1;
        for (int i = 0; i + 1 < fresh.size() && at < 0; ++i)
            if (fresh.at(i + 1) == fresh.at(i) + 1)
                at = fresh.at(i);
        QVERIFY2(at >= 0 && fresh.last() > at + 1, "two unscored students in a row and a third are needed");
        const ScoreSheetRow student = model()->rows().at(at);
        const ScoreSheetRow next = model()->rows().at(at + 1);
        const ScoreSheetRow untouched = model()->rows().at(fresh.last());
        if (!before.isEmpty()) {
            QVERIFY(storeMarks(student.regNumber, before));
            QVERIFY(openSheet());
        }
        // Nothing entered is shown blank, not as 0.0, with no total or grade.
        const auto cell = [&](int row, ScoreSheetModel::Column c) {
            return model()->index(row, model()->viewColumnOf(c));
        };
        QCOMPARE(cell(at + 1, ScoreSheetModel::Ca1).data().toString(), QString());
        QCOMPARE(cell(at + 1, ScoreSheetModel::Total).data().toString(), QString());
        QCOMPARE(cell(at + 1, ScoreSheetModel::Grade).data().toString(), QString());

        clickCell(cell(at, ScoreSheetModel::Ca1));
        QCOMPARE(table()->currentIndex(), cell(at, ScoreSheetModel::Ca1));
        pressKeys(keys);
        QSignalSpy saved(sheet(), &ScoreSheetView::saveFinished);
        QTest::keyClick(typingTarget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(saved.wait(15000));
        QVERIFY2(saved.first().at(0).toBool(), qPrintable(sheet()->errorBanner()->message()));

        const QHash<QString, QJsonObject> stored = storedScores();
        QCOMPARE(differences(stored.value(student.studentId), after), QString());
        QCOMPARE(differences(stored.value(next.studentId), below), QString());
        // A student nobody typed for gets no record at all: no zeros for marks nobody gave.
        QVERIFY(!stored.contains(untouched.studentId));
        QCOMPARE(stored.contains(next.studentId), !below.isEmpty());
    }

    // A refused mark is shown as refused and counts for nothing: no total, grade or statistic
    // takes it (a 618 never makes "700.0 Grade A").
    void aRefusedMarkCountsForNothing()
    {
        QVERIFY(openSheet());
        const QList<int> fresh = unscoredRows();
        QVERIFY(!fresh.isEmpty());
        const int at = fresh.first();
        const auto cell = [&](ScoreSheetModel::Column c) { return model()->index(at, model()->viewColumnOf(c)); };
        clickCell(cell(ScoreSheetModel::Ca1));
        pressKeys("618 <Right> 12 <Enter>");
        QVERIFY(cell(ScoreSheetModel::Ca1).data(ScoreSheetModel::OutOfRangeRole).toBool());
        QCOMPARE(cell(ScoreSheetModel::Ca1).data().toString(), u"618.0"_s);
        QCOMPARE(cell(ScoreSheetModel::TotalCa).data().toString(), u"12.0"_s);
        QCOMPARE(cell(ScoreSheetModel::Total).data().toString(), u"12.0"_s);
        QCOMPARE(cell(ScoreSheetModel::Grade).data().toString(), model()->scale().gradeFor(12).displayGrade);
        // No student can reach more than 120 with marks the sheet accepts.
        QVERIFY2(sheet()->highestText().chopped(1).toDouble() <= 120, qPrintable(sheet()->highestText()));
        // Corrected, it counts.
        clickCell(cell(ScoreSheetModel::Ca1));
        pressKeys("18 <Enter>");
        QVERIFY(!cell(ScoreSheetModel::Ca1).data(ScoreSheetModel::OutOfRangeRole).toBool());
        QCOMPARE(cell(ScoreSheetModel::Total).data().toString(), u"30.0"_s);
    }

    // Offline, a teacher types one student's mark; meanwhile the office enters another student's,
    // whom the teacher left blank. The queued save sends only what was typed, so the replay has
    // nothing to overwrite: it is sent, no conflict, and both marks are on the service.
    void aQueuedSaveLeavesMarksItDidNotTypeAlone()
    {
        QVERIFY(openSheet());
        const QList<int> fresh = unscoredRows();
        QVERIFY(fresh.size() >= 2);
        const ScoreSheetRow mine = model()->rows().at(fresh.at(0));
        const ScoreSheetRow theirs = model()->rows().at(fresh.at(1));
        clickCell(model()->index(fresh.at(0), model()->viewColumnOf(ScoreSheetModel::Ca1)));
        pressKeys("14 <Enter>");
        QVERIFY(m_env.sandbox.down());
        QSignalSpy saved(sheet(), &ScoreSheetView::saveFinished);
        QTest::keyClick(typingTarget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(saved.wait(15000));
        QVERIFY(saved.first().at(0).toBool());
        QVERIFY(saved.first().at(1).toBool()); // kept on this computer
        QVERIFY(m_env.sandbox.up());
        QVERIFY(storeMarks(theirs.regNumber, QJsonObject{{"exam", 33}}));

        MutationQueue *queue = m_env.data->mutationQueue();
        QCoro::waitFor(queue->processQueue());
        QVERIFY(waitUntil([&] { return queue->mutations().isEmpty() && !queue->isSyncing(); }, 15000));
        const QHash<QString, QJsonObject> stored = storedScores();
        QCOMPARE(differences(stored.value(mine.studentId), QJsonObject{{"firstCA", 14}}), QString());
        QCOMPARE(differences(stored.value(theirs.studentId), QJsonObject{{"exam", 33}}), QString());
    }

    // The table or cards choice is the user's: the next sheet opens the way it was last shown.
    void theViewChoiceIsKept()
    {
        QVERIFY(openSheet()); // chose the table with Ctrl+2
        QVERIFY(openSheet(false));
        QCOMPARE(sheet()->view(), ScoreSheetView::View::Table);
        QVERIFY(table()->isVisibleTo(m_window.get()));
        QTest::mouseClick(sheet()->cardsButton(), Qt::LeftButton);
        QVERIFY(openSheet(false));
        QCOMPARE(sheet()->view(), ScoreSheetView::View::Cards);
        QVERIFY(!sheet()->cards().isEmpty());
        QTest::mouseClick(sheet()->tableButton(), Qt::LeftButton);
        QVERIFY(openSheet(false));
        QCOMPARE(sheet()->view(), ScoreSheetView::View::Table);
    }

    void keyboardEntryLandsOnEveryStudent_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 20270103") << 20270103u;
    }

    void keyboardEntryLandsOnEveryStudent()
    {
        QFETCH(quint32, seed);
        QVERIFY(openSheet());
        const int noOfCa = model()->noOfCa();
        const QList<ScoreField> fields = scoresheet::fields(noOfCa);
        QList<int> markColumns;
        for (ScoreField f : fields)
            markColumns.append(
                model()->viewColumnOf(ScoreSheetModel::Column(f == ScoreField::Ca1   ? ScoreSheetModel::Ca1
                                                              : f == ScoreField::Ca2 ? ScoreSheetModel::Ca2
                                                              : f == ScoreField::Ca3 ? ScoreSheetModel::Ca3
                                                                                     : ScoreSheetModel::Exam)));
        const int perRow = int(fields.size());
        const int cells = kStudents * perRow;
        QRandomGenerator random(seed);
        // What each mark cell must end up holding, in reading order; a cell is typed over several times.
        QList<double> wanted(cells, -1);
        auto cellAt = [&](int i) { return model()->index(i / perRow, markColumns.at(i % perRow)); };
        auto indexOf = [&](const QModelIndex &index) {
            return int(index.row() * perRow + markColumns.indexOf(index.column()));
        };
        int at = 0; // where the cursor should be, as a reading-order position
        QCOMPARE(table()->currentIndex(), cellAt(0));
        int typed = 0;
        for (int step = 0; typed < cells; ++step) {
            QVERIFY2(step < cells * 12, "the random walk did not reach every cell");
            const QModelIndex cell = cellAt(at);
            QCOMPARE(table()->currentIndex(), cell);
            const int what = random.bounded(100);
            if (what < 8) {
                // Escape leaves the cell; a click on it, now current without an editor, then typing edits it.
                QTest::keyClick(typingTarget(), Qt::Key_Escape);
                clickCell(cell);
            } else if (what < 14) {
                // A click on a student's name, a digit (no search for a student whose name starts with
                // it), then Tab to the first mark of that student.
                const int row = random.bounded(kStudents);
                clickCell(model()->index(row, model()->viewColumnOf(ScoreSheetModel::Name)));
                typeKeys(u"4"_s);
                QCOMPARE(table()->currentIndex().row(), row);
                QTest::keyClick(typingTarget(), Qt::Key_Tab);
                at = row * perRow;
                QCOMPARE(table()->currentIndex(), cellAt(at));
            } else if (what < 22) {
                // A click on another mark cell; on the current one it would land in its open editor.
                at = random.bounded(cells);
                if (cellAt(at) == table()->currentIndex())
                    QTest::keyClick(typingTarget(), Qt::Key_Escape);
                clickCell(cellAt(at));
            }
            QCOMPARE(table()->currentIndex(), cellAt(at));
            const double max = scoresheet::maxOf(fields.at(at % perRow));
            const double value = random.bounded(int(max * 2) + 1) / 2.0;
            const QString text = QString::number(value, 'g', 4);
            typeKeys(text);
            if (wanted[at] < 0)
                ++typed;
            wanted[at] = value;
            QCOMPARE(scoresheet::valueOf(model()->rows().at(at / perRow), fields.at(at % perRow)), value);

            // Then a move that goes somewhere (at an edge the cell stays current and the next digits
            // replace its mark, as in any grid): forward more often than back, so that the walk
            // covers the sheet.
            int move = random.bounded(100);
            if ((move < 65 && at == cells - 1) || (move >= 65 && move < 80 && at + perRow >= cells))
                move = 80 + random.bounded(20);
            if ((move >= 80 && move < 88 && at == 0) || (move >= 88 && at < perRow))
                move = random.bounded(65);
            if (move < 30) {
                QTest::keyClick(typingTarget(), Qt::Key_Tab);
                at += 1;
            } else if (move < 50) {
                QTest::keyClick(typingTarget(), Qt::Key_Return);
                at += 1;
            } else if (move < 65) {
                QTest::keyClick(typingTarget(), Qt::Key_Right); // the text cursor stands after the typed mark
                at += 1;
            } else if (move < 80) {
                QTest::keyClick(typingTarget(), Qt::Key_Down);
                at += perRow;
            } else if (move < 88) {
                QTest::keyClick(typingTarget(), Qt::Key_Backtab);
                at -= 1;
            } else {
                QTest::keyClick(typingTarget(), Qt::Key_Up);
                at -= perRow;
            }
            if (at == cells - 1 && random.bounded(2) == 0) {
                // At the end of the sheet: back to the first cell not typed yet, by click.
                for (int i = 0; i < cells - 1; ++i) {
                    if (wanted[i] < 0) {
                        at = i;
                        clickCell(cellAt(at));
                        break;
                    }
                }
            }
            QCOMPARE(indexOf(table()->currentIndex()), at);
        }
        QCOMPARE(typed, cells);
        for (int i = 0; i < cells; ++i)
            QVERIFY2(
                scoresheet::valueOf(model()->rows().at(i / perRow), fields.at(i % perRow)) == wanted.at(i),
                qPrintable(
                    u"cell %1 holds %2, typed %3"_s.arg(i)
                        .arg(scoresheet::valueOf(model()->rows().at(i / perRow), fields.at(i % perRow)).value_or(-1))
                        .arg(wanted.at(i))));

        // Saved, the service holds every student's marks exactly as typed for them.
        QVERIFY2(saveAndWait(), qPrintable(sheet()->errorBanner()->message()));
        const QHash<QString, QJsonObject> stored = storedScores();
        const char *keys[] = {"firstCA", "secondCA", "thirdCA", "exam"};
        for (int r = 0; r < kStudents; ++r) {
            const ScoreSheetRow &row = model()->rows().at(r);
            const QJsonObject score = stored.value(row.studentId);
            for (int f = 0; f < perRow; ++f) {
                const char *key = keys[int(fields.at(f))];
                QVERIFY2(score.value(QLatin1String(key)).toDouble(-1) == wanted.at(r * perRow + f),
                         qPrintable(u"%1 of %2: stored %3, typed %4"_s.arg(QLatin1String(key), row.regNumber)
                                        .arg(score.value(QLatin1String(key)).toDouble(-1))
                                        .arg(wanted.at(r * perRow + f))));
            }
        }
    }

    void tableRefusesWhatTheDialogRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("7.3 is between two steps") << u"7.3"_s << false;
        QTest::newRow("7.5 is a step") << u"7.5"_s << true;
        QTest::newRow("20.5 is over the CA limit") << u"20.5"_s << false;
        QTest::newRow("20 is the CA limit") << u"20"_s << true;
        QTest::newRow("a negative mark") << u"-1"_s << false;
    }

    void tableRefusesWhatTheDialogRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QVERIFY(openSheet());
        typeKeys(typed);
        QTest::keyClick(typingTarget(), Qt::Key_Return);
        const QModelIndex first = model()->index(0, model()->viewColumnOf(ScoreSheetModel::Ca1));
        QCOMPARE(first.data(ScoreSheetModel::OutOfRangeRole).toBool(), !accepted);
        m_env.sandbox.clearLog();
        QCOMPARE(saveAndWait(), accepted);
        QCOMPARE(m_env.requests(u"POST"_s, u"/result/add-assignment/"_s + m_allocation).size(), accepted ? 1 : 0);
        if (!accepted)
            QVERIFY(sheet()->errorBanner()->message().contains(u"in steps of 0.5"_s));
    }
};

QTEST_MAIN(ScoreSheetKeyboardTest)
#include "ScoreSheetKeyboardTest.moc"
