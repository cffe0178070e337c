// The settings screen against the sandbox: who sees which section, the profile, school information,
// logo, password and settlement accounts typed into the real widgets and read back from the service.
#include "SettingsHarness.h"

#include "screens/results-overview/ReportCard.h"
#include "screens/results-overview/ResultsOverviewData.h"
#include "screens/settings/AddBankDialog.h"
#include "screens/settings/BankDetailsSection.h"
#include "screens/settings/PasswordField.h"
#include "screens/settings/ProfileSection.h"
#include "screens/settings/SchoolInfoSection.h"
#include "screens/settings/SettingsNoticeArea.h"

#include "data/MutationQueue.h"
#include "kit/FileDialogs.h"
#include "kit/RemoteImage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The GET paths the screen must request on opening. sectionsPerRole counts each of them in the
// request log for each role, so a load dropped from the screen fails there, while a new load that
// is not listed here goes unnoticed.
const QStringList kLoads = {u"/staff/me"_s, u"/schools/director/school"_s, u"/school-bank-details"_s,
                            u"/exam-settings"_s, u"/school-settings"_s};

// Reads the school record straight from the sandbox with the signed-in user's token, past the
// client, so that a comparison shows what was stored and not what the widgets hold. The account
// must be one the service lets read the record, such as the director or the principal; the service
// must be up.
QJsonObject serviceSchool(SignedInSandbox &env)
{
    return env.sandbox.get(u"/schools/director/school"_s, env.token()).payload().toObject();
}

// A real picture on the disk, filled with one colour.
QString writePng(const QString &dir, const QString &name, QColor colour)
{
    // One opaque colour in a lossless format lets the tests compare a single pixel of the shown
    // picture exactly, wherever it is sampled.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = dir + u'/' + name;
    // An empty string reports a failed write, so that a test can stop before it hands the path to
    // the file dialog hook.
    return image.save(path, "PNG") ? path : QString();
}

// The path below /api/v1 of an address the sandbox answered.
QString apiPathOf(const QString &address)
{
    const qsizetype at = address.indexOf(u"/api/v1"_s);
    return at < 0 ? QString() : address.mid(at + 7);
}

// Replaces the text of a field through key events, because setText would not emit textEdited as
// typing does. Selecting everything first matters for fields filled by a load: without it the new
// text would be added to the loaded value.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Chooses an entry of a combo box from the keyboard, the way a person types its first letters.
void chooseByKeys(QComboBox *box, const QString &text)
{
    // A closed combo box gathers letters typed in quick succession into one prefix and moves to an
    // entry that starts with it, so the text must be long enough to single out the entry: "Olu"
    // reaches Oluyole among the areas of Oyo. The list must already be filled.
    box->setFocus();
    QTest::keyClicks(box, text);
}

} // namespace

// Each test builds its own sandbox and its own harness, so stored data does not pass from one test
// to the next. The sandbox is declared before the harness on purpose: locals are destroyed in
// reverse order, so the screen goes away before the service it talks to.
class SettingsScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The open hook belongs to the process and not to one test. QTest calls this after each test
    // function and each data row, failed ones included, so a path chosen in one test cannot answer
    // the file dialog of the next.
    void cleanup() { fileDialogs::setOpenHook({}); }

    // Each row names the account, whether it is turned into a universal director after sign-in,
    // the section labels in the order they must appear, and the loads the service refuses that
    // account. The refused list must match the service exactly, since each entry becomes an
    // expected warning.
    void sectionsPerRole_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("universal");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("refused");
        const QStringList both = {u"/schools/director/school"_s, u"/school-bank-details"_s};
        const QStringList bank = {u"/school-bank-details"_s};
        QTest::newRow("director") << SandboxProcess::directorEmail() << false
                                  << QStringList{u"Profile"_s,           u"School Info"_s,  u"Exam Settings"_s,
                                                 u"Grading & Ranking"_s, u"Bank Details"_s, u"App Updates"_s}
                                  << QStringList();
        QTest::newRow("universal director whose staffType is teacher")
            << SandboxProcess::teacherEmail() << true
            << QStringList{u"Profile"_s,           u"School Info"_s,  u"Exam Settings"_s,
                           u"Grading & Ranking"_s, u"Bank Details"_s, u"App Updates"_s}
            // The service still sees a teacher and refuses the school's records; the client only logs it.
            << both;
        // The principal may read the school's record but not its bank details, so one warning is
        // expected. The missing "Bank Details" label also sends this row through the check of a
        // section that is not offered.
        QTest::newRow("principal") << SandboxProcess::principalEmail() << false
                                   << QStringList{u"Profile"_s, u"School Info"_s, u"Exam Settings"_s,
                                                  u"Grading & Ranking"_s, u"App Updates"_s}
                                   << bank;
        QTest::newRow("exam-officer") << SandboxProcess::examOfficerEmail() << false
                                      << QStringList{u"Profile"_s, u"Exam Settings"_s, u"App Updates"_s} << both;
        QTest::newRow("teacher") << SandboxProcess::teacherEmail() << false
                                 << QStringList{u"Profile"_s, u"App Updates"_s} << both;
    }
    // Separates two things that depend on the role from one that does not: the labels offered and
    // the loads refused vary by row, while the requests sent on opening must be the same for all
    // rows.
    void sectionsPerRole()
    {
        QFETCH(QString, email);
        QFETCH(bool, universal);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, refused);
        SignedInSandbox env;
        QVERIFY(env.start(email));
        if (universal)
            QVERIFY(makeUniversalDirector(env));
        // The sign-in's own reads (the school's settings among them) finish before the log is cleared,
        // so that only the screen's loads are counted.
        env.settle();
        env.sandbox.clearLog();
        // Reads the service refuses this role are only logged.
        for (const QString &path : refused)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^Failed to load %1: You do not have permission"_s.arg(path)));
        // The expected warnings are registered before the screen opens, because a warning logged
        // earlier than its ignoreMessage is not matched, and QTest fails a function whose expected
        // message does not arrive.
        SettingsHarness h;
        h.open(env);
        QStringList shown;
        // Button text doubles an ampersand to show it literally, since a single one marks a
        // shortcut key. "Grading && Ranking" is therefore turned back into "Grading & Ranking"
        // before the comparison.
        for (const QString &id : h.screen->sectionIds())
            shown.append(h.screen->sectionButton(id)->text().replace(u"&&"_s, u"&"_s));
        QCOMPARE(shown, labels);
        // The profile is offered to each role in the table, so it can serve as the starting
        // section for all of them.
        QCOMPARE(h.screen->currentSection(), u"profile"_s);
        QVERIFY(h.screen->profile()->isVisible());
        QVERIFY(!h.screen->schoolInfo()->isVisible());
        QVERIFY(h.screen->sectionButton(u"profile"_s)->isChecked());
        // Opening sends every load at once, whatever the role.
        env.settle();
        // Exactly one request is wanted: none would mean that a role skips a load, two that the
        // screen loads twice. Refused requests count as well, so the teacher's row still needs one
        // GET for each path.
        for (const QString &path : kLoads)
            QVERIFY2(env.requests(u"GET"_s, path).size() == 1, qPrintable(path));
        // A section not offered cannot be shown.
        if (!labels.contains(u"Bank Details"_s)) {
            // Asking for a section outside the role's list must leave the current one in place,
            // without an empty page and without showing the hidden widget.
            h.screen->showSection(u"bank-details"_s);
            QCOMPARE(h.screen->currentSection(), u"profile"_s);
            QVERIFY(!h.screen->bankDetails()->isVisible());
        }
    }

    // Compares the profile fields with a separate read of the same staff record, so the test does
    // not depend on the particular values the sandbox is filled with.
    void profileShowsTheSignedInUser()
    {
        SignedInSandbox env;
        QVERIFY(env.start(SandboxProcess::examOfficerEmail()));
        // The exam officer may not read the school's record nor its bank details: both loads fail,
        // each with a warning, whenever they answer: the bank details answer well after the profile.
        QVERIFY(env.sandbox.setDelay(800, u"/school-bank-details"_s));
        const QRegularExpression schoolRefused(u"^Failed to load /schools/director/school: "_s);
        const QRegularExpression bankRefused(u"^Failed to load /school-bank-details: "_s);
        QTest::ignoreMessage(QtWarningMsg, schoolRefused);
        QTest::ignoreMessage(QtWarningMsg, bankRefused);
        // Created before the screen opens so that both warnings fall within its lifetime. The
        // waitFor calls then hold the test until each has been logged; ignoreMessage does not
        // wait, so a test that ended before the delayed bank answer would fail for a message not
        // received.
        const LoggedMessages logged;
        SettingsHarness h;
        h.open(env);
        ProfileSection *p = h.screen->profile();
        QSignalSpy loaded(p, &ProfileSection::profileLoaded);
        // wait reports a signal that arrives while it is waiting, so the size check also accepts
        // one that the spy had already counted.
        QVERIFY(loaded.wait(10000) || loaded.size() == 1);
        QVERIFY(logged.waitFor(schoolRefused));
        QVERIFY(logged.waitFor(bankRefused));
        const QJsonObject me = env.sandbox.get(u"/staff/me"_s, env.token()).object().value("staffMember").toObject();
        QCOMPARE(p->nameText(), me.value("firstName").toString() + u' ' + me.value("surname").toString());
        // The shown role has a capital first letter and keeps its hyphen.
        QCOMPARE(p->roleText(), u"Exam-officer"_s);
        QCOMPARE(p->emailText(), SandboxProcess::examOfficerEmail());
        QCOMPARE(p->field(u"Phone Number"_s)->text(), me.value("phoneNumber").toString());
        QCOMPARE(p->field(u"Other Name"_s)->text(), me.value("otherName").toString());
        // The screen may change the case of the stored word, so both sides are folded to lower
        // case here, and the next check asks for the capital first letter separately.
        QCOMPARE(p->field(u"Gender"_s)->text().toLower(), me.value("gender").toString().toLower());
        QVERIFY(p->field(u"Gender"_s)->text().at(0).isUpper());
        QVERIFY(p->field(u"First Name"_s)->isReadOnly());
    }

    // Two of the loads fail while the others go through. The sections concerned must keep their
    // starting values, and the failures must appear in the log and not on the screen.
    void loadFailureLeavesDefaults()
    {
        SignedInSandbox env;
        QVERIFY(env.start());
        // Each call makes one coming request fail. The profile failure carries a message that the
        // warning must repeat word for word; the school failure carries none, so its pattern
        // accepts whatever non-empty reason follows the path.
        QVERIFY(env.sandbox.failNext(u"/staff/me"_s, 1, 500, QJsonObject{{"message", "Profile store unavailable"}}));
        QVERIFY(env.sandbox.failNext(u"/schools/director/school"_s, 1, 503));
        QTest::ignoreMessage(QtWarningMsg, "Failed to load /staff/me: Profile store unavailable");
        const QRegularExpression schoolFailed(u"^Failed to load /schools/director/school: .+"_s);
        QTest::ignoreMessage(QtWarningMsg, schoolFailed);
        const LoggedMessages logged;
        SettingsHarness h;
        h.open(env);
        // The bank details are left to load normally, which shows that one section can finish
        // while two others fail.
        QSignalSpy accounts(h.screen->bankDetails(), &BankDetailsSection::accountsLoaded);
        QVERIFY(accounts.wait(10000));
        QVERIFY(logged.waitFor(QRegularExpression(u"^Failed to load /staff/me: "_s)));
        QVERIFY(logged.waitFor(schoolFailed));
        // The fields are read after everything has been answered, so the defaults are shown to
        // survive the failures and not merely to precede the answers.
        env.settle();
        QCOMPARE(h.screen->profile()->nameText(), u"Staff Member"_s);
        QCOMPARE(h.screen->profile()->field(u"Gender"_s)->text(), u"Male"_s);
        QVERIFY(h.screen->schoolInfo()->nameField()->text().isEmpty());
        QCOMPARE(h.screen->schoolInfo()->stateChoice()->currentIndex(), 0);
        // A failed load says nothing in the notice area.
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::None);
    }

    // Follows the tie between the two lists: choosing a state refills the areas and returns them
    // to the placeholder, whether the state is chosen by keys or by code.
    void lagosListsItsAreasAndOyoEmptiesTheChoice()
    {
        SignedInSandbox env;
        QVERIFY(env.start());
        SettingsHarness h;
        h.open(env);
        SchoolInfoSection *s = h.screen->schoolInfo();
        QSignalSpy loaded(s, &SchoolInfoSection::schoolLoaded);
        QVERIFY(loaded.wait(10000));
        QTest::mouseClick(h.screen->sectionButton(u"school-info"_s), Qt::LeftButton);
        QVERIFY(s->isVisible());
        // The demonstration school is in Lagos, Ikeja.
        QCOMPARE(s->stateChoice()->currentText(), u"Lagos"_s);
        QCOMPARE(s->lgaChoice()->currentText(), u"Ikeja"_s);
        // The counts include the placeholder at index 0, so 38 entries mean 37 states to choose
        // from, and 21 entries mean 20 areas, the last of them at index 20.
        QCOMPARE(s->stateChoice()->count(), 38);
        QCOMPARE(s->stateChoice()->itemText(0), u"Select State"_s);
        QCOMPARE(s->lgaChoice()->count(), 21);
        QCOMPARE(s->lgaChoice()->itemText(0), u"Select LGA"_s);
        // Lagos and Oyo both have an area called Surulere, so the entry carries the name of its
        // state. Without the addition the stored text could not tell the two apart.
        QCOMPARE(s->lgaChoice()->itemText(20), u"Surulere Lagos State"_s);
        chooseByKeys(s->stateChoice(), u"Oyo"_s);
        QCOMPARE(s->stateChoice()->currentText(), u"Oyo"_s);
        // Ikeja does not belong to Oyo, so the old area must not stay selected. The list now holds
        // the placeholder and 33 areas.
        QCOMPARE(s->lgaChoice()->currentIndex(), 0);
        QCOMPARE(s->lgaChoice()->count(), 34);
        // The placeholder is a prompt and not a value, so "Select LGA" must not go into the body
        // that is saved. toString gives an empty string for an empty entry and for an absent one.
        QCOMPARE(s->formBody().value("lga").toString(), QString());
        chooseByKeys(s->lgaChoice(), u"Surulere"_s);
        QCOMPARE(s->lgaChoice()->currentText(), u"Surulere Oyo State"_s);
        // Going back to Lagos does not bring Ikeja back: the areas are filled afresh and the
        // choice starts again at the placeholder.
        s->stateChoice()->setCurrentIndex(s->stateChoice()->findText(u"Lagos"_s));
        QCOMPARE(s->lgaChoice()->count(), 21);
        QCOMPARE(s->lgaChoice()->currentIndex(), 0);
    }

    // Goes through the whole form by keyboard, first with a refused name and then with a full
    // save, and checks the result twice: in the service's record and in a screen opened anew.
    void schoolInfoTypedIsStored()
    {
        SignedInSandbox env;
        QVERIFY(env.start(SandboxProcess::principalEmail()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to load /school-bank-details: "_s));
        SettingsHarness h;
        h.open(env);
        SchoolInfoSection *s = h.screen->schoolInfo();
        QSignalSpy loaded(s, &SchoolInfoSection::schoolLoaded);
        QVERIFY(loaded.wait(10000));
        h.screen->showSection(u"school-info"_s);
        env.settle();
        // Cleared after the loads have finished, so that the later check for a PUT sees nothing
        // but what the blank name caused.
        env.sandbox.clearLog();

        // A blank name is refused at once, with the focus on the field.
        typeInto(s->nameField(), u"   "_s);
        // Three spaces are not an empty text, so the refusal shows that a name made of blanks
        // alone counts as missing.
        QTest::mouseClick(s->saveButton(), Qt::LeftButton);
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(h.screen->notices()->text(), u"School name is required"_s);
        QCOMPARE(QApplication::focusWidget(), s->nameField());
        QVERIFY(env.requests(u"PUT"_s, u"/schools/update-by-director"_s).isEmpty());

        typeInto(s->nameField(), u"Sunrise Heights College"_s);
        // Tab walks the fields in the order they are laid out.
        QTest::keyClick(s->nameField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->mottoField());
        QTest::keyClick(s->mottoField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->addressField());
        // The address is a multi-line editor, which typeInto does not accept, so its steps are
        // repeated here. Return adds a line in this field, where in a single-line field it saves;
        // the stored address therefore reads "5 Ring Road", a newline, then "Ibadan".
        s->addressField()->setFocus();
        s->addressField()->selectAll();
        QTest::keyClick(s->addressField(), Qt::Key_Backspace);
        QTest::keyClicks(s->addressField(), u"5 Ring Road"_s);
        QTest::keyClick(s->addressField(), Qt::Key_Return);
        QTest::keyClicks(s->addressField(), u"Ibadan"_s);
        typeInto(s->phoneField(), u"08024446666"_s);
        typeInto(s->emailField(), u"office@sunrise.example"_s);
        typeInto(s->mottoField(), u"Service <and> Honour"_s);
        chooseByKeys(s->stateChoice(), u"Oyo"_s);
        // The state has to be chosen first, because choosing it refills this list and would drop
        // an area picked earlier.
        chooseByKeys(s->lgaChoice(), u"Olu"_s);
        QCOMPARE(s->lgaChoice()->currentText(), u"Oluyole"_s);
        typeInto(s->planField(), u"Session"_s);
        // Every feature starts chosen; two are switched off from the keyboard.
        QCOMPARE(s->features(), SchoolInfoSection::featureCodes());
        // Boxes 1 and 7 stand for EMAIL_NOTIFICATION and TIMETABLE_GENERATION, the two codes taken
        // out of the expected list further on. A change in the order of the feature codes has to
        // be followed in both places.
        QCheckBox *email = s->featureBoxes().at(1);
        email->setFocus();
        QTest::keyClick(email, Qt::Key_Space);
        s->featureBoxes().at(7)->setFocus();
        QTest::keyClick(s->featureBoxes().at(7), Qt::Key_Space);
        QSignalSpy saved(s, &SchoolInfoSection::saveFinished);
        // Enter in a field saves, as the button does.
        QTest::keyClick(s->planField(), Qt::Key_Return);
        // Read before the wait, while the save is still under way: the changed label tells the
        // user so, and the disabled button prevents a second save from being started by a click.
        QCOMPARE(s->saveButton()->text(), u"Saving Changes..."_s);
        QVERIFY(!s->saveButton()->isEnabled());
        QVERIFY(saved.wait(10000));
        QCOMPARE(h.screen->notices()->text(), u"School information updated successfully"_s);
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Success);
        QCOMPARE(s->saveButton()->text(), u"Update School Information"_s);

        const QJsonObject stored = serviceSchool(env);
        QCOMPARE(stored.value("schoolName").toString(), u"Sunrise Heights College"_s);
        QCOMPARE(stored.value("address").toString(), u"5 Ring Road\nIbadan"_s);
        QCOMPARE(stored.value("phoneNumber").toString(), u"08024446666"_s);
        QCOMPARE(stored.value("email").toString(), u"office@sunrise.example"_s);
        QCOMPARE(stored.value("motto").toString(), u"Service <and> Honour"_s);
        QCOMPARE(stored.value("state").toString(), u"Oyo"_s);
        QCOMPARE(stored.value("lga").toString(), u"Oluyole"_s);
        QCOMPARE(stored.value("subscriptionPlanPeriod").toString(), u"Session"_s);
        // The expected list is cut down from the full one and not written out, so it keeps the
        // order of the codes. The order counts, because JSON arrays are compared element by
        // element.
        QStringList expected = SchoolInfoSection::featureCodes();
        expected.removeAll(u"EMAIL_NOTIFICATION"_s);
        expected.removeAll(u"TIMETABLE_GENERATION"_s);
        QCOMPARE(stored.value("features").toArray(), QJsonArray::fromStringList(expected));

        // Opened again, the screen shows what the service stored.
        h.close();
        // One ignoreMessage covers one message, so the second opening needs its own expectation
        // for the refused bank details.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to load /school-bank-details: "_s));
        h.open(env);
        QSignalSpy again(h.screen->schoolInfo(), &SchoolInfoSection::schoolLoaded);
        QVERIFY(again.wait(10000));
        // The earlier pointer belongs to the screen that was closed, so the section has to be
        // fetched again from the new one.
        s = h.screen->schoolInfo();
        QCOMPARE(s->nameField()->text(), u"Sunrise Heights College"_s);
        QCOMPARE(s->lgaChoice()->currentText(), u"Oluyole"_s);
        QVERIFY(!s->featureBoxes().at(1)->isChecked());
        QVERIFY(s->featureBoxes().at(0)->isChecked());
        // Waits for the refused bank details of the second opening; their expected warning must
        // arrive before the test ends.
        env.settle();
    }

    // saveFinished also comes after a refused save, so the signal tells when the save is over and
    // not how it went. The outcome is read from the notice and from the stored record.
    void refusedSaveShowsTheServiceMessage()
    {
        SignedInSandbox env;
        QVERIFY(env.start());
        SettingsHarness h;
        h.open(env);
        SchoolInfoSection *s = h.screen->schoolInfo();
        QSignalSpy loaded(s, &SchoolInfoSection::schoolLoaded);
        QVERIFY(loaded.wait(10000));
        typeInto(s->emailField(), u"not an address"_s);
        QSignalSpy saved(s, &SchoolInfoSection::saveFinished);
        QTest::mouseClick(s->saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(10000));
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(h.screen->notices()->text(), u"Enter a valid e-mail address"_s);
        // The form keeps what was typed.
        QCOMPARE(s->emailField()->text(), u"not an address"_s);
        // The record still holds the address the school had before, so the refused save changed
        // nothing in the service.
        QCOMPARE(serviceSchool(env).value("email").toString(), u"info@sunriseheights.example"_s);
    }

    // Makes three attempts on one form: a wrong current password, a new one that is too short for
    // the service, and a valid one. Each attempt relies on what the one before left in the fields,
    // so their order matters.
    void passwordChangeIsStored()
    {
        SignedInSandbox env;
        QVERIFY(env.start(SandboxProcess::principalEmail()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to load /school-bank-details: "_s));
        SettingsHarness h;
        h.open(env);
        ProfileSection *p = h.screen->profile();
        const QString old = env.sandbox.options().demoPassword;
        const QString fresh = u"Harmattan-2026"_s;

        // A wrong current password: the service's words, fields kept.
        QTest::keyClicks(p->currentPassword()->edit(), u"not-my-password"_s);
        QTest::keyClicks(p->newPassword()->edit(), fresh);
        QTest::keyClicks(p->confirmPassword()->edit(), fresh);
        // One spy serves all three attempts, since each wait looks for the next signal.
        QSignalSpy finished(p, &ProfileSection::passwordFinished);
        QTest::mouseClick(p->updatePasswordButton(), Qt::LeftButton);
        QCOMPARE(p->updatePasswordButton()->text(), u"Updating..."_s);
        QVERIFY(finished.wait(10000));
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(h.screen->notices()->text(), u"Current password is incorrect"_s);
        QCOMPARE(p->newPassword()->text(), fresh);

        // Six characters pass this screen's checks; a service that asks for more says so itself.
        typeInto(p->currentPassword()->edit(), old);
        typeInto(p->newPassword()->edit(), u"abc123"_s);
        typeInto(p->confirmPassword()->edit(), u"abc123"_s);
        QTest::keyClick(p->confirmPassword()->edit(), Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(h.screen->notices()->text(), u"New password must be at least 8 characters"_s);
        // Two requests show that both refused attempts reached the service, so the rule of 8
        // characters is the service's answer and not a check made on the screen.
        QCOMPARE(env.requests(u"PUT"_s, u"/staff/update-password"_s).size(), 2);

        // The current password is not typed again: a refused attempt keeps the fields, so it still
        // holds the right one from the second attempt.
        typeInto(p->newPassword()->edit(), fresh);
        typeInto(p->confirmPassword()->edit(), fresh);
        QTest::keyClick(p->confirmPassword()->edit(), Qt::Key_Return);
        QVERIFY(finished.wait(10000));
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Success);
        QCOMPARE(h.screen->notices()->text(), u"Password updated successfully"_s);
        QVERIFY(p->currentPassword()->text().isEmpty());
        QVERIFY(p->newPassword()->text().isEmpty());
        QVERIFY(p->confirmPassword()->text().isEmpty());
        QCOMPARE(p->updatePasswordButton()->text(), u"Update Password"_s);
        // signIn gives an empty result when it is refused. Both directions are checked, because a
        // service that accepted the new password while keeping the old one would pass the first
        // line alone.
        QVERIFY(!env.sandbox.signIn(SandboxProcess::principalEmail(), fresh).isEmpty());
        QVERIFY(env.sandbox.signIn(SandboxProcess::principalEmail(), old).isEmpty());
    }

    // Follows one picture from the file dialog through the upload to the stored address, the
    // served bytes, the image on the screen and the report card.
    void logoUploadedIsServedAndShown()
    {
        SignedInSandbox env;
        QVERIFY(env.start());
        SettingsHarness h;
        h.open(env);
        SchoolInfoSection *s = h.screen->schoolInfo();
        QSignalSpy loaded(s, &SchoolInfoSection::schoolLoaded);
        QVERIFY(loaded.wait(10000));
        h.screen->showSection(u"school-info"_s);
        QVERIFY(!s->saveLogoButton()->isVisible());

        // A file that only calls itself a picture is refused before anything is sent.
        const QString fake = env.dir.path() + u"/notes.png"_s;
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .png but the bytes are markup, so the refusal has to come from the
        // content. Closing the file writes the bytes out before the screen reads it.
        f.write("<html><script>alert(1)</script></html>");
        f.close();
        // The hook answers in place of the system's file dialog, which would block the test. It
        // holds its own copy of the path, because it stays set until it is replaced or cleanup
        // clears it.
        fileDialogs::setOpenHook([fake](const fileDialogs::Request &) { return fake; });
        env.sandbox.clearLog();
        QTest::mouseClick(s->browseButton(), Qt::LeftButton);
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        QCOMPARE(h.screen->notices()->text(), u"notes.png is not a JPG, JPEG, PNG or GIF picture."_s);
        QVERIFY(!s->saveLogoButton()->isVisible());

        const QString png = writePng(env.dir.path(), u"crest.png"_s, QColor(0x12, 0x80, 0x40));
        QVERIFY(!png.isEmpty());
        fileDialogs::setOpenHook([png](const fileDialogs::Request &) { return png; });
        QTest::mouseClick(s->browseButton(), Qt::LeftButton);
        QCOMPARE(s->browseButton()->text(), u"crest.png"_s);
        QVERIFY(s->saveLogoButton()->isVisible());
        // Choosing a picture does not send it. The log was cleared before the refused file, so
        // this covers that file as well as the accepted one.
        QVERIFY(env.requests(u"POST"_s, u"/upload/single"_s).isEmpty());
        QSignalSpy finished(s, &SchoolInfoSection::logoFinished);
        QTest::mouseClick(s->saveLogoButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        QCOMPARE(h.screen->notices()->text(), u"School logo updated successfully"_s);
        QVERIFY(!s->saveLogoButton()->isVisible());
        QCOMPARE(s->browseButton()->text(), u"Browse"_s);

        const QString address = serviceSchool(env).value("logo").toString();
        QVERIFY(address.startsWith(u"http://127.0.0.1"_s));
        QCOMPARE(s->logo()->url(), QUrl(address));
        // The stored address is absolute, so it is cut to its API path first. No token is passed,
        // so the logo must be readable without signing in, and the comparison of the bytes shows
        // that the file is served unchanged.
        const auto served = env.sandbox.get(apiPathOf(address));
        QCOMPARE(served.status, 200);
        QFile original(png);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(served.body, original.readAll());
        // The image loader fetched it and the logo shows the picture, not the building.
        QTRY_VERIFY_WITH_TIMEOUT(!s->logo()->showsPlaceholder(), 10000);
        QCOMPARE(s->logo()->image().pixelColor(10, 10), QColor(0x12, 0x80, 0x40));
        QVERIFY(h.images->cached(QUrl(address)).has_value());

        // The report card asks for the logo the school profile now names.
        const QJsonValue groups = env.sandbox.get(u"/result/results?limit=20"_s, env.token()).object().value("data");
        // The results are fetched after the upload and flattened into one row per result, so the
        // first row must already name the new logo.
        const QList<StudentResult> rows = results::flatten(groups.toArray());
        QVERIFY(!rows.isEmpty());
        QCOMPARE(ReportCard::logoAddressOf(rows.first()), address);
    }

    // Unlike the logo, the profile picture has no separate save step: choosing the file starts the
    // upload at once.
    void profilePictureIsStored()
    {
        SignedInSandbox env;
        QVERIFY(env.start(SandboxProcess::teacherEmail()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to load /schools/director/school: "_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Failed to load /school-bank-details: "_s));
        SettingsHarness h;
        h.open(env);
        ProfileSection *p = h.screen->profile();
        QSignalSpy loaded(p, &ProfileSection::profileLoaded);
        QVERIFY(loaded.wait(10000));
        QVERIFY(p->avatar()->showsPlaceholder());
        const QString png = writePng(env.dir.path(), u"me.png"_s, QColor(0xC0, 0x30, 0x30));
        fileDialogs::setOpenHook([png](const fileDialogs::Request &) { return png; });
        QSignalSpy finished(p, &ProfileSection::avatarFinished);
        p->cameraButton()->setFocus();
        // Space presses a button that has the focus. The button must then be disabled until the
        // upload ends, so that a second picture cannot be chosen from it meanwhile.
        QTest::keyClick(p->cameraButton(), Qt::Key_Space);
        QVERIFY(!p->cameraButton()->isEnabled());
        QVERIFY(finished.wait(10000));
        QVERIFY(p->cameraButton()->isEnabled());
        QCOMPARE(h.screen->notices()->text(), u"Profile picture updated successfully"_s);
        const QString image = env.sandbox.get(u"/staff/me"_s, env.token())
                                  .object()
                                  .value("staffMember")
                                  .toObject()
                                  .value("image")
                                  .toString();
        QVERIFY(!image.isEmpty());
        QCOMPARE(p->avatar()->url(), QUrl(image));
        QTRY_VERIFY_WITH_TIMEOUT(!p->avatar()->showsPlaceholder(), 10000);
        QCOMPARE(p->avatar()->image().pixelColor(5, 5), QColor(0xC0, 0x30, 0x30));
    }

    // Adds an account through the dialog, first with a number one digit short, then checks the
    // stored account and its card, and last tries to add the same account again.
    void bankAccountAddedWithItsCode()
    {
        SignedInSandbox env;
        QVERIFY(env.start());
        SettingsHarness h;
        h.open(env);
        BankDetailsSection *b = h.screen->bankDetails();
        QSignalSpy loaded(b, &BankDetailsSection::accountsLoaded);
        QVERIFY(loaded.wait(10000));
        QTest::mouseClick(h.screen->sectionButton(u"bank-details"_s), Qt::LeftButton);
        QVERIFY(b->emptyLabel()->isVisible());
        QCOMPARE(b->accountCards().size(), 0);

        QTest::mouseClick(b->addButton(), Qt::LeftButton);
        // The pointer is used again for the second opening, which relies on the section keeping
        // one dialog.
        AddBankDialog *d = b->dialog();
        QVERIFY(d->isVisible());
        QCOMPARE(d->bankChoice()->currentText(), u"First Bank of Nigeria"_s);
        QVERIFY(d->autoSettlementBox()->isChecked());
        chooseByKeys(d->bankChoice(), u"Guaranty"_s);
        QCOMPARE(d->bankChoice()->currentText(), u"Guaranty Trust Bank"_s);
        QTest::keyClicks(d->accountNumberField(), u"012345678"_s);
        QTest::keyClicks(d->accountNameField(), u"SUNRISE HEIGHTS ACADEMY"_s);
        // Nine digits: refused in the dialog, nothing sent.
        env.sandbox.clearLog();
        QTest::keyClick(d->accountNameField(), Qt::Key_Return);
        QCOMPARE(d->error(), u"The account number must be exactly 10 digits"_s);
        QCOMPARE(QApplication::focusWidget(), d->accountNumberField());
        QVERIFY(env.requests(u"POST"_s, u"/school-bank-details"_s).isEmpty());
        // The digit is added to the nine already there, giving 0123456789. The field is not
        // cleared, which also shows that the refusal kept what was typed.
        QTest::keyClicks(d->accountNumberField(), u"9"_s);
        d->autoSettlementBox()->setFocus();
        QTest::keyClick(d->autoSettlementBox(), Qt::Key_Space);
        QSignalSpy added(b, &BankDetailsSection::addFinished);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(added.wait(10000));
        QCOMPARE(h.screen->notices()->text(), u"Bank details saved successfully"_s);
        QVERIFY(!d->isVisible());

        const QJsonArray stored =
            env.sandbox.get(u"/school-bank-details"_s, env.token()).object().value("data").toArray();
        QCOMPARE(stored.size(), 1);
        const QJsonObject account = stored.first().toObject();
        QCOMPARE(account.value("bankName").toString(), u"Guaranty Trust Bank"_s);
        // The code was not typed anywhere; it has to follow from the chosen bank. It is stored as
        // text, which keeps its leading zero.
        QCOMPARE(account.value("bankCode").toString(), u"058"_s);
        QCOMPARE(account.value("accountNumber").toString(), u"0123456789"_s);
        QCOMPARE(account.value("accountName").toString(), u"SUNRISE HEIGHTS ACADEMY"_s);
        QCOMPARE(account.value("autoSettlement").toBool(), false);
        // Listed from the reload that followed.
        QCOMPARE(b->accountCards().size(), 1);
        QVERIFY(!b->emptyLabel()->isVisible());
        QWidget *card = b->accountCards().first();
        QCOMPARE(card->findChild<QLabel *>(u"bankAccountBank"_s)->text(), u"Guaranty Trust Bank"_s);
        QCOMPARE(card->findChild<QLabel *>(u"bankAccountNumber"_s)->text(), u"0123456789"_s);
        QCOMPARE(card->findChild<QLabel *>(u"bankAccountBadge"_s)->text(), u"Manual Settlement"_s);
        // A label guesses its format by default and would render a name that looks like markup, so
        // the typed name must be shown as plain text.
        QCOMPARE(card->findChild<QLabel *>(u"bankAccountName"_s)->textFormat(), Qt::PlainText);

        // The dialog keeps its values between openings; a refused add keeps it open with the reason.
        QTest::mouseClick(b->addButton(), Qt::LeftButton);
        QCOMPARE(d->accountNumberField()->text(), u"0123456789"_s);
        // A new spy starts from zero for the second attempt. The dialog still holds the same bank
        // and number, which the service refuses as a duplicate.
        QSignalSpy again(b, &BankDetailsSection::addFinished);
        QTest::mouseClick(d->submitButton(), Qt::LeftButton);
        QVERIFY(again.wait(10000));
        QVERIFY(d->isVisible());
        QCOMPARE(d->error(), u"This account is already registered"_s);
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
    }

    void offlineWriteFailsAndIsNotQueued_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("school information") << u"school"_s;
        QTest::newRow("password") << u"password"_s;
        QTest::newRow("bank account") << u"bank"_s;
        QTest::newRow("logo") << u"logo"_s;
    }
    // Each row makes one kind of write while the service is down. The write must fail in view of
    // the user and must not be kept for later, so the end state is compared again once the service
    // is back.
    void offlineWriteFailsAndIsNotQueued()
    {
        QFETCH(QString, write);
        SignedInSandbox env;
        QVERIFY(env.start());
        SettingsHarness h;
        h.open(env);
        SchoolInfoSection *s = h.screen->schoolInfo();
        QSignalSpy loaded(s, &SchoolInfoSection::schoolLoaded);
        QVERIFY(loaded.wait(10000));
        // The screen's loads finish before the service goes down, so the failure seen later
        // belongs to the write alone.
        env.settle();
        const QJsonObject before = serviceSchool(env);
        // Shows the section that holds the form for the write; the school information and the logo
        // share one.
        h.screen->showSection(write == u"bank"_s       ? u"bank-details"_s
                              : write == u"password"_s ? u"profile"_s
                                                       : u"school-info"_s);
        QVERIFY(env.sandbox.down());
        if (write == u"school"_s) {
            typeInto(s->nameField(), u"Offline Name"_s);
            QSignalSpy done(s, &SchoolInfoSection::saveFinished);
            QTest::mouseClick(s->saveButton(), Qt::LeftButton);
            QVERIFY(done.wait(10000));
        } else if (write == u"password"_s) {
            ProfileSection *p = h.screen->profile();
            QTest::keyClicks(p->currentPassword()->edit(), env.sandbox.options().demoPassword);
            QTest::keyClicks(p->newPassword()->edit(), u"Offline-pass-1"_s);
            QTest::keyClicks(p->confirmPassword()->edit(), u"Offline-pass-1"_s);
            QSignalSpy done(p, &ProfileSection::passwordFinished);
            QTest::mouseClick(p->updatePasswordButton(), Qt::LeftButton);
            QVERIFY(done.wait(10000));
            // The input survives the failure so that the user can try again. The bank and logo
            // rows check the same thing through the dialog that stays open and the save button
            // that stays visible.
            QCOMPARE(p->newPassword()->text(), u"Offline-pass-1"_s);
        } else if (write == u"bank"_s) {
            BankDetailsSection *b = h.screen->bankDetails();
            b->openAddDialog();
            QTest::keyClicks(b->dialog()->accountNumberField(), u"0123456789"_s);
            QTest::keyClicks(b->dialog()->accountNameField(), u"SUNRISE"_s);
            QSignalSpy done(b, &BankDetailsSection::addFinished);
            QTest::mouseClick(b->dialog()->submitButton(), Qt::LeftButton);
            QVERIFY(done.wait(10000));
            QVERIFY(b->dialog()->isVisible());
        } else {
            const QString png = writePng(env.dir.path(), u"crest.png"_s, Qt::blue);
            fileDialogs::setOpenHook([png](const fileDialogs::Request &) { return png; });
            QTest::mouseClick(s->browseButton(), Qt::LeftButton);
            QSignalSpy done(s, &SchoolInfoSection::logoFinished);
            QTest::mouseClick(s->saveLogoButton(), Qt::LeftButton);
            QVERIFY(done.wait(10000));
            QVERIFY(s->saveLogoButton()->isVisible());
        }
        // The failure's own words, not a step's fallback nor a "saved on this computer".
        QCOMPARE(h.screen->notices()->kind(), SettingsNoticeArea::Kind::Error);
        const QString text = h.screen->notices()->text();
        QVERIFY(!text.isEmpty());
        for (const QString &fallback : {u"Failed to update school info"_s, u"Failed to update password"_s,
                                        u"Failed to save bank details"_s, u"Failed to update logo"_s})
            QVERIFY2(text != fallback, qPrintable(text));
        // The queue is checked right after the failure and again once the service is back. The
        // record comparison that follows would also reveal a write that was sent late, such as
        // "Offline Name" appearing as the school's name.
        QVERIFY(env.data->mutationQueue()->allMutations().isEmpty());
        QVERIFY(env.sandbox.up());
        env.settle();
        QVERIFY(env.data->mutationQueue()->allMutations().isEmpty());
        const QJsonObject after = serviceSchool(env);
        QCOMPARE(after.value("schoolName"), before.value("schoolName"));
        QCOMPARE(after.value("logo"), before.value("logo"));
        QVERIFY(env.sandbox.get(u"/school-bank-details"_s, env.token()).object().value("data").toArray().isEmpty());
        // In the password row this shows that the director can still sign in after the failed
        // change.
        QVERIFY(!env.sandbox.signIn(SandboxProcess::directorEmail()).isEmpty());
    }
};

// With Qt Widgets in use the macro creates a QApplication, which the widgets need, and runs the
// slots. The include after it is required because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(SettingsScreenTest)
#include "SettingsScreenTest.moc"
