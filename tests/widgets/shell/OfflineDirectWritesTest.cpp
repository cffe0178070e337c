// Writes that go to the service at once, never through the queue (the school's profile, a password,
// an announcement's attachment), made while the service cannot be reached: each says in words that it
// needs a connection and that nothing typed was lost, next to what was pressed, and keeps saying it;
// what was typed is still in the form, and nothing reached the service.
#include "SignedInSandbox.h"

#include "data/MutationQueue.h"
#include "screens/notifications/NoticeDialogs.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/settings/PasswordField.h"
#include "screens/settings/ProfileSection.h"
#include "screens/settings/SchoolInfoSection.h"
#include "screens/settings/SettingsNoticeArea.h"
#include "screens/settings/SettingsScreen.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::StringLiterals;

namespace {

// The notices are compared with startsWith, so a screen may add further words after this sentence
// but may not change it.
const QString kSentence = u"Could not save: no connection to the school service. Your changes are still here."_s;

using Open = std::function<QWidget *(const ScreenContext &, QWidget *)>;
using Ready = std::function<bool(QWidget *)>;
using Press = std::function<bool(QWidget *)>;    // fills the form with keys and presses its button
using Shown = std::function<QString(QWidget *)>; // the words next to what was pressed
using Kept = std::function<bool(QWidget *)>;     // what was typed is still there

// The cast is unchecked, so this may be used only in rows whose open function builds a
// SettingsScreen.
SettingsScreen *settingsOf(QWidget *w)
{
    return static_cast<SettingsScreen *>(w);
}

// A hidden notice counts as no notice, so text left in the area cannot pass for a message on show.
// Visibility is taken relative to the screen, whatever the state of the window around it.
QString settingsNotice(QWidget *w)
{
    SettingsNoticeArea *area = settingsOf(w)->notices();
    return area->isVisibleTo(w) ? area->text() : QString();
}

// Selecting everything first makes the first key replace the old text. The text goes in as key
// presses, so the field reports edits as it does for a user; an empty text would press no key and
// leave the field as it was.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

// One test body runs for each kind of write; the rows supply the functions that open, fill and
// read the screen concerned.
class OfflineDirectWritesTest : public QObject {
    Q_OBJECT
private:
    // Shared by all the rows: signed in once, then reset after each.
    SignedInSandbox m_env;
    std::unique_ptr<QWidget> m_window;
    // Belongs to the class because the data function writes the attachment here and the row reads
    // it later, after that function has returned.
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start(SandboxProcess::directorEmail())); }
    void cleanup()
    {
        // The window goes first, since its screen was built on the environment's context and must
        // not be alive while that is reset.
        m_window.reset();
        QVERIFY(m_env.reset());
    }

    // Each row is a set of functions followed by the method and path of the request that must not
    // arrive. The functions take a plain QWidget so that different screens fit the same columns.
    void aDirectWriteWithoutAnAnswerSaysSoWhereItWasMade_data()
    {
        QTest::addColumn<Open>("open");
        QTest::addColumn<Ready>("ready");
        QTest::addColumn<Press>("press");
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<Kept>("kept");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");

        const Open settings = [](const ScreenContext &c, QWidget *p) -> QWidget * { return new SettingsScreen(c, p); };
        // A filled name field shows that the school's details have arrived. The motto is typed
        // only after that, while the service still answers.
        QTest::newRow("school profile") << settings << Ready([](QWidget *w) {
            return !settingsOf(w)->schoolInfo()->nameField()->text().isEmpty();
        }) << Press([](QWidget *w) {
            SettingsScreen *s = settingsOf(w);
            QTest::mouseClick(s->sectionButton(u"school-info"_s), Qt::LeftButton);
            retype(s->schoolInfo()->mottoField(), u"Learning with purpose"_s);
            QTest::mouseClick(s->schoolInfo()->saveButton(), Qt::LeftButton);
            return true;
        }) << Shown(settingsNotice) << Kept([](QWidget *w) {
            // The form must also still be on show: text kept in a section the user was moved away
            // from would not count.
            return settingsOf(w)->schoolInfo()->mottoField()->text() == u"Learning with purpose"_s &&
                   settingsOf(w)->schoolInfo()->isVisible();
        }) << u"PUT"_s << u"/schools/update-by-director"_s;
        // The profile section is the one shown at the start, so this row needs no click on a
        // section button.
        QTest::newRow("own password") << settings << Ready([](QWidget *w) {
            return settingsOf(w)->profile()->isVisible();
        }) << Press([](QWidget *w) {
            ProfileSection *p = settingsOf(w)->profile();
            retype(p->currentPassword()->edit(), u"old-pass-1"_s);
            // The new password and its confirmation are the same, so a mismatch cannot be what
            // stops the write.
            retype(p->newPassword()->edit(), u"new-pass-22"_s);
            retype(p->confirmPassword()->edit(), u"new-pass-22"_s);
            QTest::mouseClick(p->updatePasswordButton(), Qt::LeftButton);
            return true;
        }) << Shown(settingsNotice) << Kept([](QWidget *w) {
            ProfileSection *p = settingsOf(w)->profile();
            return p->currentPassword()->edit()->text() == u"old-pass-1"_s &&
                   p->newPassword()->edit()->text() == u"new-pass-22"_s &&
                   p->confirmPassword()->edit()->text() == u"new-pass-22"_s;
        }) << u"PUT"_s << u"/staff/update-password"_s;
        // A real file, because the dialog is given a path. The inner block closes it, so its
        // content is on disk before a row uses it.
        const QString attachment = m_files.filePath(u"timetable.txt"_s);
        {
            QFile f(attachment);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Mid-term timetable");
        }
        QTest::newRow("announcement with an attachment")
            << Open([attachment](const ScreenContext &c, QWidget *p) -> QWidget * {
                   auto *screen = new NotificationsScreen(c, p);
                   // Stands in for the file dialog, which a test could not operate. The path is
                   // captured by value because the local variable is gone by the time the row
                   // runs.
                   screen->setFileChooser([attachment] { return attachment; });
                   return screen;
               })
            << Ready([](QWidget *w) { return static_cast<NotificationsScreen *>(w)->newButton()->isEnabled(); })
            << Press([](QWidget *w) {
                   auto *s = static_cast<NotificationsScreen *>(w);
                   QTest::mouseClick(s->newButton(), Qt::LeftButton);
                   ComposeNoticeDialog *d = s->composeDialog();
                   // Returning false fails the test at the press itself, instead of typing into a
                   // dialog that is not open.
                   if (!d->isOpen())
                       return false;
                   QTest::mouseClick(d->attachButton(), Qt::LeftButton);
                   QTest::keyClicks(d->headlineField(), u"Mid-term break"_s);
                   QTest::keyClicks(d->messageField(), u"School closes on Friday."_s);
                   QTest::mouseClick(d->submitButton(), Qt::LeftButton);
                   return true;
               })
            << Shown([](QWidget *w) {
                   ComposeNoticeDialog *d = static_cast<NotificationsScreen *>(w)->composeDialog();
                   // An error counts only while the dialog is open; once it has closed the user
                   // could not read it.
                   return d->isOpen() ? d->error() : QString();
               })
            << Kept([](QWidget *w) {
                   ComposeNoticeDialog *d = static_cast<NotificationsScreen *>(w)->composeDialog();
                   return d->headlineField()->text() == u"Mid-term break"_s &&
                          d->messageField()->toPlainText() == u"School closes on Friday."_s;
               })
            << u"POST"_s << u"/upload/single"_s;
    }
    void aDirectWriteWithoutAnAnswerSaysSoWhereItWasMade()
    {
        QFETCH(Open, open);
        QFETCH(Ready, ready);
        QFETCH(Press, press);
        QFETCH(Shown, shown);
        QFETCH(Kept, kept);
        QFETCH(QString, method);
        QFETCH(QString, path);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 840);
        auto *layout = new QVBoxLayout(m_window.get());
        QWidget *screen = open(m_env.context(), m_window.get());
        layout->addWidget(screen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(ready(screen), 15000);
        // Requests made by opening the screen are finished and wiped from the log, so what it
        // holds afterwards comes from the press.
        m_env.settle();
        m_env.sandbox.clearLog();

        // The service goes down only now, because the screen needs it to load and become ready.
        QVERIFY(m_env.sandbox.down());
        QVERIFY(press(screen));
        QTRY_VERIFY_WITH_TIMEOUT(shown(screen).startsWith(kSentence), 15000);
        // The sentence is only the start of the text, so the rest is searched too: a lost
        // connection must not be described as a refusal.
        QVERIFY2(!shown(screen).contains(u"refused"_s, Qt::CaseInsensitive), qPrintable(shown(screen)));
        QVERIFY(kept(screen));
        // It keeps saying so: nothing is set to empty it while the user has not acted (a dialog's error
        // stays as long as the dialog; the settings notice, which others empty after a while, stays).
        if (auto *settings = qobject_cast<SettingsScreen *>(screen)) {
            QVERIFY(settings->notices()->isKept());
            QVERIFY(settings->notices()->pendingClears().isEmpty());
        }
        // Checked while the service is still down: a write put in the queue would have had no
        // chance to leave it, and would be found here.
        QVERIFY(m_env.data->mutationQueue()->mutations().isEmpty());
        QVERIFY(m_env.sandbox.up());
        QVERIFY(m_env.requests(method, path).isEmpty());
        // Going to another section is acting: the notice of this one is gone.
        if (auto *settings = qobject_cast<SettingsScreen *>(screen)) {
            // Picks whichever section is not showing: after the password row that is school-info,
            // after the school profile row it is profile.
            const QString other = settings->profile()->isVisible() ? u"school-info"_s : u"profile"_s;
            QTest::mouseClick(settings->sectionButton(other), Qt::LeftButton);
            QVERIFY(!settings->notices()->isVisibleTo(screen));
        }
    }
};

// The screens are widgets and need focus and key events, so a full application is started.
QTEST_MAIN(OfflineDirectWritesTest)
#include "OfflineDirectWritesTest.moc"
