// The grading section alone in a window against the sandbox's demonstration school (3 CA columns,
// two branches, ranking by position, the standard scale): the general settings card, the scale
// editor and its limits, both saves and what the service stored after them.
#include "RecordingNotices.h"
#include "SignedInSandbox.h"

#include "screens/exam-settings/GradeScaleEditor.h"
#include "screens/exam-settings/GradingSection.h"

#include "data/MutationQueue.h"
#include "data/SchoolStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvex;
using namespace korvex::test;

namespace {

// Keeps everything one test needs. The section is built on env's context and on notices, so both
// have to outlive it. The section pointer is a plain view: the window owns the widget as its
// parent.
struct Harness {
    std::unique_ptr<SignedInSandbox> env;
    std::unique_ptr<QWidget> window;
    RecordingNotices notices;
    GradingSection *section = nullptr;
    QString token;

    // Builds the window and leaves the settings unloaded, so a test can look at the form's
    // defaults or arrange a slow or failing answer first. A false return leaves section null, so
    // callers verify it before touching the section.
    bool start()
    {
        env = std::make_unique<SignedInSandbox>();
        if (!env->start(SandboxProcess::directorEmail()))
            return false;
        // A sign-in of the harness's own: this token is for direct calls to the service, which
        // bypass the screen and its stores.
        token = env->sandbox.signIn(SandboxProcess::directorEmail());
        window = std::make_unique<QWidget>();
        window->resize(1280, 840);
        auto *layout = new QVBoxLayout(window.get());
        section = new GradingSection(env->context(), notices, window.get());
        layout->addWidget(section);
        window->show();
        // Visibility checks and key input need a window that is really on screen, so success means
        // exposed and not merely shown.
        return QTest::qWaitForWindowExposed(window.get());
    }
    // The short circuit matters: reload() dereferences section, which is set only once start() has
    // got that far.
    bool open() { return start() && reload(); }
    // True only for a load that reports success within 10 seconds; a failed load and a timeout
    // both give false. The spy is connected before the reload starts, so the answer cannot slip
    // past it.
    bool reload()
    {
        QSignalSpy loaded(section, SIGNAL(loaded(bool)));
        section->reload();
        return loaded.wait(10000) && loaded.first().first().toBool();
    }
    // The window goes first, and the section with it, while the context and notices it was built
    // on still exist. Resetting empty pointers does nothing, so this also works after a start()
    // that failed halfway.
    void close()
    {
        window.reset();
        section = nullptr;
        env.reset();
        notices.clear();
    }

    // Asks the service itself, so a comparison proves what was stored and not what the screen
    // believes.
    QJsonObject stored() const { return env->sandbox.get("/school-settings", token).payload().toObject(); }
    // Body of the newest save in the request log. With no save it is an empty object, whose values
    // are undefined and not null, so an isNull() check on it fails as it should.
    QJsonObject lastPost() const
    {
        const QJsonArray posts = env->requests("POST", "/school-settings");
        return posts.isEmpty() ? QJsonObject() : posts.last().toObject().value("body").toObject();
    }

    // Clicks a save and waits for its answer and the reload that follows a success.
    bool save(QPushButton *button, QWidget *enterIn = nullptr)
    {
        // Both spies have to stand before the click, because a refusal may be reported during the
        // click itself. With enterIn given, Return is pressed in that field and button may be
        // null.
        QSignalSpy finished(section, SIGNAL(writeFinished(bool)));
        QSignalSpy loaded(section, SIGNAL(loaded(bool)));
        if (enterIn)
            QTest::keyClick(enterIn, Qt::Key_Return);
        else
            QTest::mouseClick(button, Qt::LeftButton);
        // QSignalSpy::wait() waits for a further signal. If the result has already come, waiting
        // again would run the full 10 seconds and report a failure, so the spy is checked for
        // emptiness first.
        if (finished.isEmpty() && !finished.wait(10000))
            return false;
        // True means the save ran its course, not that it succeeded. writeFinished(false) returns
        // true at once, since no reload follows; writeFinished(true) also needs a loaded signal,
        // whatever its value. Callers learn the outcome from the notices and the service.
        return !finished.first().first().toBool() || loaded.size() > 0 || loaded.wait(10000);
    }
};

// Goes through key events so that the field's own limits apply, which setText() could bypass. The
// old text is removed with Backspace, so an empty text leaves the field blank.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Uses the combo box's keyboard search: typing "2" selects the entry that starts with 2. A text
// matching no entry would leave the choice as it was.
void typeChoice(QComboBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Turns each band into one line such as "A 70 Distinction", so a whole scale compares in one step
// with a readable difference. A missing or non-numeric minScore reads as 0 here, so the type of
// the number has to be checked separately.
QStringList bandsText(const QJsonArray &bands)
{
    QStringList out;
    for (const QJsonValue &v : bands) {
        const QJsonObject b = v.toObject();
        out.append(QStringLiteral("%1 %2 %3")
                       .arg(b.value("grade").toString())
                       .arg(b.value("minScore").toDouble())
                       .arg(b.value("remark").toString()));
    }
    return out;
}

} // namespace

// Every slot calls start() or open() on the shared harness, and Qt Test runs cleanup() after each
// slot and each data row. No sandbox object or window is therefore carried from one case into the
// next.
class GradingSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { m_h.close(); }

    // Checks the form twice around one click on the edit button. In read mode the choice boxes are
    // hidden but already hold the loaded values, while the branches check box stays visible and is
    // only disabled.
    void showsTheLoadedSettingsReadOnly()
    {
        QVERIFY(m_h.open());
        GradingSection *s = m_h.section;
        QCOMPARE(s->caBox()->currentText(), QStringLiteral("3"));
        QVERIFY(s->branchesBox()->isChecked());
        QCOMPARE(s->branchCountBox()->value(), 2);
        QCOMPARE(s->rankingBox()->currentText(), QStringLiteral("Position"));
        QCOMPARE(s->caBox()->count(), 2); // the sheets support 2 or 3 CA columns only
        QCOMPARE(s->caBox()->itemText(0), QStringLiteral("2"));
        QVERIFY(!s->caBox()->isVisible());
        QVERIFY(!s->branchesBox()->isEnabled());
        QVERIFY(!s->saveSettingsButton()->isVisible());
        QCOMPARE(s->editButton()->toolTip(), QStringLiteral("Edit Settings"));
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        QVERIFY(s->caBox()->isVisible());
        QVERIFY(s->branchesBox()->isEnabled());
        QVERIFY(s->saveSettingsButton()->isVisible());
        QCOMPARE(s->editButton()->toolTip(), QStringLiteral("Cancel Edit"));
        // The loaded scale has six rows, from A down to F, and a whole minimum score is shown
        // without decimals.
        QCOMPARE(s->scaleEditor()->rows().size(), 6);
        QCOMPARE(s->scaleEditor()->rows().first().grade->text(), QStringLiteral("A"));
        QCOMPARE(s->scaleEditor()->rows().first().score->text(), QStringLiteral("70"));
    }

    void savesWaitForTheSettings_data()
    {
        QTest::addColumn<bool>("loadFails");
        QTest::newRow("while loading") << false;
        QTest::newRow("after a failed load") << true;
    }
    // Uses start() and not open(), since open() would wait until the load is over. The checks
    // before the answer also hold in the failing case whichever comes first, because a failed load
    // leaves the buttons disabled.
    void savesWaitForTheSettings()
    {
        QFETCH(bool, loadFails);
        QVERIFY(m_h.start());
        GradingSection *s = m_h.section;
        // Has to be arranged before reload() sends its request. The 1500 ms delay leaves time to
        // try the buttons while the answer is still out.
        if (loadFails)
            QVERIFY(
                m_h.env->sandbox.failNext("/school-settings", 1, 500, QJsonObject{{"message", "Settings store down"}}));
        else
            QVERIFY(m_h.env->sandbox.setDelay(1500, "/school-settings"));
        QSignalSpy loaded(s, SIGNAL(loaded(bool)));
        s->reload();
        // The defaults stand in the form until the answer comes; none of them may be saved.
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        for (QPushButton *b : {s->saveSettingsButton(), s->saveScaleButton(), s->standardScaleButton()}) {
            // Clicking a disabled button should do nothing; the count of requests at the end shows
            // that none of the three clicks got through.
            QVERIFY(!b->isEnabled());
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QVERIFY(loaded.wait(10000));
        // One set of checks serves both rows: with loadFails false the load succeeds and the
        // buttons come on, with true they stay off and the service's message is kept in
        // loadError().
        QCOMPARE(loaded.first().first().toBool(), !loadFails);
        QCOMPARE(s->saveScaleButton()->isEnabled(), !loadFails);
        QCOMPARE(s->saveSettingsButton()->isEnabled(), !loadFails);
        QCOMPARE(s->standardScaleButton()->isEnabled(), !loadFails);
        QCOMPARE(s->loadError().contains(QStringLiteral("Settings store down")), loadFails);
        // An absence proves little straight after the clicks, so the log is read only after
        // settle().
        m_h.env->settle();
        QCOMPARE(m_h.env->requests("POST", "/school-settings").size(), 0);
        QCOMPARE(m_h.stored().value("noOfCa").toInt(), 3);
    }

    // The rows change different things from the loaded 3, Position and 2: the first changes only
    // the ranking, the second the CA count and the branches. Between them each setting is once
    // changed and once left alone.
    void generalSettingsSave_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("ranking");
        QTest::addColumn<int>("branches");
        QTest::newRow("Average sent as average") << "3"
                                                 << "Average" << 2;
        QTest::newRow("two CA columns and four branches") << "2"
                                                          << "Position" << 4;
    }
    void generalSettingsSave()
    {
        QFETCH(QString, ca);
        QFETCH(QString, ranking);
        QFETCH(int, branches);
        QVERIFY(m_h.open());
        GradingSection *s = m_h.section;
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        // The choice boxes are visible only while editing, so the edit click has to come before
        // any typing.
        typeChoice(s->caBox(), ca);
        typeChoice(s->rankingBox(), ranking);
        s->branchCountBox()->setFocus();
        // Without the selection the typed 4 would join the 2 already in the box instead of
        // replacing it.
        s->branchCountBox()->selectAll();
        QTest::keyClicks(s->branchCountBox(), QString::number(branches));
        QVERIFY(m_h.save(s->saveSettingsButton()));
        QCOMPARE(m_h.notices.last, QStringLiteral("School settings updated successfully"));
        QVERIFY(!s->isEditing());
        const QJsonObject sent = m_h.lastPost();
        // toInt() on a JSON string gives 0 and hides the reason, so the type is checked first:
        // both counts have to travel as numbers.
        QVERIFY(sent.value("noOfCa").isDouble());
        QVERIFY(sent.value("numberOfBranches").isDouble());
        // This save leaves the scale out of the body altogether, and the six bands still stored
        // afterwards show that the service takes a missing key as no change.
        QVERIFY(!sent.contains("gradeBands"));
        const QJsonObject stored = m_h.stored();
        // The form shows "Average" while the service holds "average", hence the lower case.
        QCOMPARE(stored.value("rankingMethod").toString(), ranking.toLower());
        QCOMPARE(stored.value("noOfCa").toInt(), ca.toInt());
        QCOMPARE(stored.value("numberOfBranches").toInt(), branches);
        QCOMPARE(stored.value("gradeBands").toArray().size(), 6);
        // The school context follows, so score sheets get the new CA count.
        QVERIFY(waitUntil([&] { return m_h.env->data->schoolStore()->state().noOfCa == ca.toInt(); }));
    }

    void cancelShowsWhatTheServiceHolds_data()
    {
        QTest::addColumn<bool>("byCancelButton");
        QTest::newRow("Cancel") << true;
        QTest::newRow("the card's close button") << false;
    }
    // Changes all four general settings, leaves edit mode in one of two ways and expects the
    // loaded values back, both in the read-only labels and in the form opened again.
    void cancelShowsWhatTheServiceHolds()
    {
        QFETCH(bool, byCancelButton);
        QVERIFY(m_h.open());
        GradingSection *s = m_h.section;
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        typeChoice(s->caBox(), "2");
        typeChoice(s->rankingBox(), "Average");
        QTest::mouseClick(s->branchesBox(), Qt::LeftButton);
        s->branchCountBox()->setFocus();
        s->branchCountBox()->selectAll();
        QTest::keyClicks(s->branchCountBox(), "7");
        // Makes sure the edit took hold. Otherwise finding the old value after the cancel would
        // prove nothing.
        QCOMPARE(s->branchCountBox()->value(), 7);
        // While editing, the edit button itself cancels, so both buttons lead to the same result.
        QTest::mouseClick(byCancelButton ? s->cancelButton() : s->editButton(), Qt::LeftButton);
        QVERIFY(!s->isEditing());
        // findChildren() also returns hidden labels, so only visible ones are collected. The
        // expected order is CA columns, branches, ranking.
        QStringList shown;
        for (QLabel *value : s->findChildren<QLabel *>("generalSettingValue"))
            if (value->isVisible())
                shown.append(value->text());
        QCOMPARE(shown, (QStringList{"3", "2", "Position"}));
        QVERIFY(s->branchesBox()->isChecked());
        // Editing again starts from the school's settings too.
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        QCOMPARE(s->caBox()->currentText(), QStringLiteral("3"));
        QCOMPARE(s->rankingBox()->currentText(), QStringLiteral("Position"));
        QCOMPARE(s->branchCountBox()->value(), 2);
        // Neither leaving edit mode nor entering it again may send anything.
        QVERIFY(m_h.env->requests("POST", "/school-settings").isEmpty());
    }

    // The scale save posts the general settings along with the bands, so values left over from a
    // cancelled edit could change the school unnoticed. Here 2, Average and no branches are typed
    // and dropped, and the body has to carry 3, position, true and 2.
    void scaleSaveSendsTheLoadedGeneralSettings()
    {
        QVERIFY(m_h.open());
        GradingSection *s = m_h.section;
        QTest::mouseClick(s->editButton(), Qt::LeftButton);
        typeChoice(s->caBox(), "2");
        typeChoice(s->rankingBox(), "Average");
        QTest::mouseClick(s->branchesBox(), Qt::LeftButton);
        QTest::mouseClick(s->cancelButton(), Qt::LeftButton);
        QVERIFY(!s->isEditing());
        QCOMPARE(s->rankingBox()->currentText(), QStringLiteral("Position")); // the edits are dropped
        QVERIFY(m_h.save(s->saveScaleButton()));
        QCOMPARE(m_h.notices.last, QStringLiteral("Grading scale saved"));
        const QJsonObject sent = m_h.lastPost();
        QCOMPARE(sent.value("noOfCa").toInt(), 3);
        QCOMPARE(sent.value("hasBranches").toBool(), true);
        QCOMPARE(sent.value("numberOfBranches").toInt(), 2);
        QCOMPARE(sent.value("rankingMethod").toString(), QStringLiteral("position"));
        const QJsonObject stored = m_h.stored();
        QCOMPARE(stored.value("noOfCa").toInt(), 3);
        QCOMPARE(stored.value("rankingMethod").toString(), QStringLiteral("position"));
        // The form shows the school's settings again after the reload.
        QCOMPARE(s->rankingBox()->currentText(), QStringLiteral("Position"));
        QCOMPARE(s->caBox()->currentText(), QStringLiteral("3"));
    }

    // Starts from the six loaded rows. Row 4 (E) loses its grade and is dropped although its score
    // and remark are still filled in; row 5 (F) loses its score and is saved as 0; the blanks
    // around Distinction are trimmed. Five bands remain.
    void blankGradesDroppedAndEmptyScoresZero()
    {
        QVERIFY(m_h.open());
        GradeScaleEditor *e = m_h.section->scaleEditor();
        retype(e->rows().at(4).grade, QString()); // E
        retype(e->rows().at(5).score, QString()); // F from an empty score
        retype(e->rows().at(0).remark, "  Distinction  ");
        QVERIFY(m_h.save(nullptr, e->rows().at(0).remark)); // Enter in a field saves
        QCOMPARE(m_h.notices.last, QStringLiteral("Grading scale saved"));
        const QStringList expected{"A 70 Distinction", "B 60 Very Good", "C 50 Good", "D 45 Pass", "F 0 Fail"};
        QCOMPARE(bandsText(m_h.stored().value("gradeBands").toArray()), expected);
        // With E gone, F is at index 4. Its score has to be sent as the number 0, which
        // bandsText() cannot tell from a missing or textual score.
        QVERIFY(m_h.lastPost().value("gradeBands").toArray().at(4).toObject().value("minScore").isDouble());
        QCOMPARE(e->rows().size(), 5); // reloaded from the service
        // The school store is brought up to date separately from the section, so its copy is
        // polled instead of read once.
        QVERIFY(waitUntil([&] {
            const QJsonValue settings = m_h.env->data->schoolStore()->state().schoolSettings;
            return bandsText(settings.toObject().value("gradeBands").toArray()) == expected;
        }));
    }

    // Each row gives the field, the keys typed and the text the field has to show afterwards.
    void scaleFieldLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grade in capitals") << "grade"
                                           << "b+"
                                           << "B+";
        QTest::newRow("grade of at most 3 characters") << "grade"
                                                       << "abcd"
                                                       << "ABC";
        QTest::newRow("score up to 100") << "score"
                                         << "100"
                                         << "100";
        // Out of range is kept as typed, to be refused with a sentence when saving (never "150" cut to "15").
        QTest::newRow("score above 100 kept as typed") << "score"
                                                       << "150"
                                                       << "150";
        QTest::newRow("score past 100 kept as typed") << "score"
                                                      << "100.5"
                                                      << "100.5";
        QTest::newRow("negative score kept as typed") << "score"
                                                      << "-5"
                                                      << "-5";
        // Keys are judged one at a time: 7 is taken, a is refused, 0 is taken, which leaves 70 and
        // not an empty field.
        QTest::newRow("letters in a score refused") << "score"
                                                    << "7a0"
                                                    << "70";
        QTest::newRow("decimal score") << "score"
                                       << "44.5"
                                       << "44.5";
        QTest::newRow("remark of at most 40 characters")
            << "remark" << QString(45, QLatin1Char('x')) << QString(40, QLatin1Char('x'));
    }
    // The limits belong to the fields themselves, so start() is enough and no settings are loaded.
    void scaleFieldLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QVERIFY(m_h.start());
        const GradeScaleEditor::Row row = m_h.section->scaleEditor()->rows().first();
        // Any name other than grade or score means the remark.
        QLineEdit *edit = field == "grade" ? row.grade : field == "score" ? row.score : row.remark;
        retype(edit, typed);
        QTEST(edit->text(), "shown");
    }

    // Walks the row count to both ends: from 6 down to 2, where every remove button is off, then
    // up to 12, where the add button goes off.
    void scaleRowLimits()
    {
        QVERIFY(m_h.start());
        GradeScaleEditor *e = m_h.section->scaleEditor();
        QCOMPARE(e->rows().size(), 6); // the standard scale before anything loaded
        // rows() is asked again on each turn because every removal changes the list, and a row
        // kept from before would point at a removed one.
        while (e->rows().size() > 2)
            QTest::mouseClick(e->rows().first().remove, Qt::LeftButton);
        for (const GradeScaleEditor::Row &r : e->rows())
            QVERIFY(!r.remove->isEnabled());
        // At two rows this button is disabled, so the click must leave the count as it is.
        QTest::mouseClick(e->rows().first().remove, Qt::LeftButton);
        QCOMPARE(e->rows().size(), 2);
        while (e->addButton()->isEnabled())
            QTest::mouseClick(e->addButton(), Qt::LeftButton);
        QCOMPARE(e->rows().size(), 12);
        // Away from the lower limit removal is possible again, and added rows go to the end with a
        // blank grade.
        QVERIFY(e->rows().first().remove->isEnabled());
        QVERIFY(e->rows().last().grade->text().isEmpty());
    }

    // Qt's default tab order follows the creation of the widgets. A row added last would then come
    // after the save button, so this test checks that the order is set again for new rows.
    void tabWalksTheRowsInOrder()
    {
        QVERIFY(m_h.open());
        // Keyboard focus only works in an active window; without this focusWidget() could be null.
        QApplication::setActiveWindow(m_h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_h.window.get()));
        GradeScaleEditor *e = m_h.section->scaleEditor();
        QTest::mouseClick(e->addButton(), Qt::LeftButton); // a row made after everything else
        QCOMPARE(e->rows().size(), 7);
        // Nine widgets in order: the end of the last loaded row, the whole new row, then the three
        // buttons. The walk takes eight presses of Tab.
        const QList<QWidget *> expected{e->rows().at(5).remark,
                                        e->rows().at(5).remove,
                                        e->rows().at(6).grade,
                                        e->rows().at(6).score,
                                        e->rows().at(6).remark,
                                        e->rows().at(6).remove,
                                        e->addButton(),
                                        m_h.section->standardScaleButton(),
                                        m_h.section->saveScaleButton()};
        QTRY_VERIFY(e->rows().last().grade->isVisible()); // new rows show once the event loop runs
        expected.first()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), expected.first());
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // Each Tab goes to whatever has the focus now, so a wrong step fails at its own index.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected.at(i));
        }
    }

    void theLowestGradeStartsAtZero_data()
    {
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("posts");
        QTest::newRow("lowest at 5") << "5"
                                     << "The lowest grade must start at 0." << 0;
        QTest::newRow("lowest empty, so 0") << ""
                                            << "Grading scale saved" << 1;
    }
    // Row F is the last one. Refused at 5 or saved from an empty field, the stored minimum is 0
    // either way, so it is the notice and the number of posts that tell the two cases apart.
    void theLowestGradeStartsAtZero()
    {
        QFETCH(QString, lowest);
        QFETCH(QString, notice);
        QFETCH(int, posts);
        QVERIFY(m_h.open());
        retype(m_h.section->scaleEditor()->rows().last().score, lowest);
        QVERIFY(m_h.save(m_h.section->saveScaleButton()));
        QCOMPARE(m_h.notices.last, notice);
        m_h.env->settle();
        QCOMPARE(m_h.env->requests("POST", "/school-settings").size(), posts);
        QCOMPARE(m_h.stored().value("gradeBands").toArray().last().toObject().value("minScore").toDouble(), 0.0);
    }

    void scaleRefusedBeforeSaving_data()
    {
        // The standard scale with one row's score retyped: the row, the score, the sentence.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("notice");
        const QString range = QStringLiteral("Every grade needs a minimum score from 0 to 100.");
        QTest::newRow("A from 150") << 0 << "150" << range;
        QTest::newRow("A from 100.5") << 0 << "100.5" << range;
        QTest::newRow("D from -5") << 3 << "-5" << range;
        // B retyped to 70 equals A's 70, which breaks the rule of distinct scores.
        QTest::newRow("B from A's 70") << 1 << "70" << QStringLiteral("Each grade needs its own minimum score.");
        // C at 65 stands below B at 60: no score is repeated, but the list no longer runs
        // downwards.
        QTest::newRow("C above B") << 2 << "65"
                                   << QStringLiteral("List the grades from the highest minimum score down.");
        // The upper limit itself is allowed, so this row expects a save and marks the border to
        // the refused 100.5.
        QTest::newRow("A from 100 is a scale") << 0 << "100" << QStringLiteral("Grading scale saved");
    }
    void scaleRefusedBeforeSaving()
    {
        QFETCH(int, row);
        QFETCH(QString, score);
        QFETCH(QString, notice);
        QVERIFY(m_h.open());
        QLineEdit *field = m_h.section->scaleEditor()->rows().at(row).score;
        retype(field, score);
        // Confirms that the field kept the odd value, so the refusal comes from the save and not
        // from the typing.
        QCOMPARE(field->text(), score);
        m_h.env->sandbox.clearLog();
        QVERIFY(m_h.save(m_h.section->saveScaleButton()));
        QCOMPARE(m_h.notices.last, notice);
        m_h.env->settle();
        // The expected notice also decides the rest: one post for a saved scale, none for a
        // refused one. The old field is looked at again only after a refusal, since a success
        // reloads the rows.
        const bool saved = notice == QStringLiteral("Grading scale saved");
        QCOMPARE(m_h.env->requests("POST", "/school-settings").size(), saved ? 1 : 0);
        if (!saved) {
            QCOMPARE(QApplication::focusWidget(), field); // the band in question takes the focus
            QCOMPARE(field->text(), score);               // and still shows what was typed
        }
    }

    // Stores a two-band scale directly, behind the screen's back, which is why a reload is needed
    // before the editor shows it.
    void standardScaleRestores()
    {
        QVERIFY(m_h.open());
        const QJsonArray custom{QJsonObject{{"grade", "P"}, {"minScore", 50}, {"remark", "Pass"}},
                                QJsonObject{{"grade", "N"}, {"minScore", 0}, {"remark", "Not yet"}}};
        QCOMPARE(
            m_h.env->sandbox.call("POST", "/school-settings", QJsonObject{{"gradeBands", custom}}, m_h.token).status,
            200);
        QVERIFY(m_h.reload());
        QCOMPARE(m_h.section->scaleEditor()->rows().size(), 2);
        QVERIFY(m_h.save(m_h.section->standardScaleButton()));
        QCOMPARE(m_h.notices.last, QStringLiteral("Grading reset to the standard scale"));
        // The reset is an explicit JSON null. A body without the key would read as undefined and
        // fail here.
        QVERIFY(m_h.lastPost().value("gradeBands").isNull());
        // The service then holds no bands at all, and the six rows in the editor are the standard
        // scale it shows in that case.
        QCOMPARE(m_h.stored().value("gradeBands").toArray().size(), 0);
        QCOMPARE(m_h.stored().value("noOfCa").toInt(), 3);
        QCOMPARE(m_h.section->scaleEditor()->rows().size(), 6);
        QCOMPARE(m_h.section->scaleEditor()->rows().at(5).grade->text(), QStringLiteral("F"));
    }

    // The service goes down only after the settings have loaded, because the save button would
    // otherwise be disabled.
    void offlineSavesFailAndAreNotQueued()
    {
        QVERIFY(m_h.open());
        QVERIFY(m_h.env->sandbox.down());
        retype(m_h.section->scaleEditor()->rows().first().score, "75");
        QVERIFY(m_h.save(m_h.section->saveScaleButton()));
        // save() also returns true for a failed write, so the failure has to be read from the
        // notice. Its text must say more than the general sentence.
        QVERIFY(m_h.notices.lastWasError);
        QVERIFY(!m_h.notices.last.isEmpty());
        QVERIFY(m_h.notices.last != QLatin1String("Failed to save grading scale"));
        QCOMPARE(m_h.env->data->mutationQueue()->mutations().size(), 0);
        QCOMPARE(m_h.section->scaleEditor()->rows().first().score->text(), QStringLiteral("75")); // kept as typed
        // The button is back in its resting state, so the same input can be saved again once the
        // service returns.
        QVERIFY(m_h.section->saveScaleButton()->isEnabled());
        QCOMPARE(m_h.section->saveScaleButton()->text(), QStringLiteral("Save grading scale"));
        QVERIFY(m_h.env->sandbox.up());
        // Read only after the service is up again: the first band still starts at 70, so the typed
        // 75 never arrived.
        QCOMPARE(m_h.stored().value("gradeBands").toArray().first().toObject().value("minScore").toDouble(), 70.0);
    }

private:
    // One harness for all slots, emptied by cleanup() in between.
    Harness m_h;
};

QTEST_MAIN(GradingSectionTest)
#include "GradingSectionTest.moc"
