// The conflict view of the pending-changes panel: what it says of the service's copy, which rows it
// shows side by side, and that a merge waits until every row both sides changed has an answer.
#include "shell/ConflictView.h"
#include "data/LocalStorage.h"
#include "data/MutationQueue.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// A queued register change in conflict, where this computer marks s1, s2 and s3 all present. With
// `exists` the service's copy says absent, present and excused, so s1 and s3 differ and s2 agrees;
// without it the service's copy is an empty object. `version` is the time of the service's copy
// and `createdAt` that of the local change; either may be empty.
QueuedMutation registerConflict(bool exists, const QString &version, const QString &createdAt = {})
{
    QueuedMutation m;
    m.localId = u"offline-mut-1-abcde"_s;
    m.createdAt = createdAt;
    m.status = MutationQueue::kConflict;
    QJsonArray records;
    for (const QString &id : {u"s1"_s, u"s2"_s, u"s3"_s})
        records.append(QJsonObject{{u"studentId"_s, id}, {u"status"_s, u"present"_s}});
    m.descriptor =
        makeWrite(u"attendance"_s, u"RECORD"_s, u"PUT"_s, u"/attendance/register"_s,
                  QJsonObject{{u"classId"_s, u"arm1"_s}, {u"date"_s, u"2027-01-04"_s}, {u"records"_s, records}});
    // The address read from names the same class and date as the body written above.
    m.descriptor.basedOn =
        BasedOn{u"register"_s, u"/attendance/register?classId=arm1&date=2027-01-04"_s, false, {}, {}, {}};
    QJsonArray students;
    const QStringList theirs{u"absent"_s, u"present"_s, u"excused"_s};
    // Produces the ids s1 to s3, matching the records above. The first name carries markup so that
    // the test can tell whether it is shown as plain text.
    for (int i = 0; i < 3; ++i)
        students.append(QJsonObject{{u"studentId"_s, u"s%1"_s.arg(i + 1)},
                                    {u"name"_s, i == 0 ? u"<b>Ada</b> Obi"_s : u"Student %1"_s.arg(i + 1)},
                                    {u"status"_s, exists ? theirs.at(i) : QString()}});
    m.conflict = QueuedMutation::Theirs{
        exists, version, exists ? QJsonObject{{u"taken"_s, true}, {u"students"_s, students}} : QJsonObject(),
        u"2027-01-04T10:00:00.000Z"_s};
    return m;
}

} // namespace

// The four rows where the service holds a copy go through the same merge steps; the row where the
// copy is gone stops early, having nothing to choose.
class ConflictViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saysWhatTheServiceHolds_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("note");
        QTest::newRow("taken since") << true << u"2027-01-04T08:30:00.000Z"_s << QString()
                                     << u"was saved on the service at"_s;
        // Both times are told, and which came first: the service's copy can be older than the
        // change and still be one this computer never read.
        QTest::newRow("saved after the change was made")
            << true << u"2027-01-04T08:30:00.000Z"_s << u"2027-01-04T08:29:15.000Z"_s
            << u"was saved on the service at %1, after this change was made here at %2."_s;
        QTest::newRow("saved before the change was made")
            << true << u"2027-01-04T08:28:37.000Z"_s << u"2027-01-04T08:33:45.000Z"_s
            << u"was saved on the service at %1, before this change was made here at %2, but this computer had not "
               u"read that copy"_s;
        // No placeholders here: without a version there is no time to tell, so the text is
        // compared as it stands.
        QTest::newRow("no time given")
            << true << QString() << QString()
            << u"does not say when this register last changed, so this computer cannot tell"_s;
        QTest::newRow("gone") << false << QString() << QString() << u"no longer holds this register"_s;
    }
    void saysWhatTheServiceHolds()
    {
        QFETCH(bool, exists);
        QFETCH(QString, version);
        QFETCH(QString, createdAt);
        QFETCH(QString, note);
        // Expected times are worked out in the computer's own zone, so the test passes in any of
        // them: 2027-01-04T08:30:00.000Z becomes "4 Jan 2027 09:30:00" one hour ahead of UTC. The
        // C locale keeps the month names English.
        const auto localTime = [](const QString &iso) {
            return QLocale::c().toString(QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime(),
                                         u"d MMM yyyy HH:mm:ss"_s);
        };
        // Only the two rows with both times have placeholders; calling arg() on the others would
        // find nothing to replace and print a warning.
        if (note.contains(u"%2"_s))
            note = note.arg(localTime(version), localTime(createdAt));
        // Declared first so that it is removed last, after the storage that keeps its file in it.
        // The queue, answers and counter likewise precede the view, which is handed pointers or
        // references to them.
        QTemporaryDir dir;
        LocalStorage local(dir.filePath(u"local-storage.sqlite"_s));
        MutationQueue queue(&local, nullptr);
        QHash<QString, bool> answers;
        int decided = 0;
        ConflictView view(
            registerConflict(exists, version, createdAt), &queue, &answers, [&](bool) { ++decided; }, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY2(view.noteLabel()->text().contains(note), qPrintable(view.noteLabel()->text()));
        if (!exists) {
            // Nothing of theirs: every row is mine, and so is the merge, with nothing to ask.
            QCOMPARE(view.shownRows(), (QStringList{u"s1"_s, u"s2"_s, u"s3"_s}));
            QVERIFY(!view.askBox(u"s1"_s));
            QVERIFY(view.mergeButton()->isEnabled());
            return;
        }
        // The student both sides marked otherwise is shown, as text, with a choice to make.
        QCOMPARE(view.shownRows(), (QStringList{u"s1"_s, u"s3"_s}));
        // The texts are the name, this computer's mark and the service's mark, in that order; the
        // tags in the name must come through unchanged.
        QCOMPARE(view.rowTexts(u"s1"_s), (QStringList{u"<b>Ada</b> Obi"_s, u"Present"_s, u"Absent"_s}));
        // A QLabel left on its default format guesses, and would turn the tags in the name into
        // bold type.
        for (QLabel *l : view.findChildren<QLabel *>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QVERIFY(!view.mergeButton()->isEnabled());
        QCOMPARE(view.mergeButton()->text(), u"Merge (choose 2 below)"_s);
        // One step down from the unanswered state settles s1, and the button's count drops from 2
        // to 1 at once.
        QTest::keyClick(view.askBox(u"s1"_s), Qt::Key_Down);
        QCOMPARE(view.mergeButton()->text(), u"Merge (choose 1 below)"_s);
        // Two steps down reach the second answer, so s3 ends as false where s1, moved one step, is
        // true.
        QTest::keyClick(view.askBox(u"s3"_s), Qt::Key_Down);
        QTest::keyClick(view.askBox(u"s3"_s), Qt::Key_Down);
        QVERIFY(view.mergeButton()->isEnabled());
        // The view writes into the caller's hash. s2 has no entry because both sides marked it
        // present and it was never asked about.
        QCOMPARE(answers, (QHash<QString, bool>{{u"s1"_s, true}, {u"s3"_s, false}}));
        QCOMPARE(decided, 0); // nothing is decided until a choice is pressed
    }
};

QTEST_MAIN(ConflictViewTest)
#include "ConflictViewTest.moc"
