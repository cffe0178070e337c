// The windows a record or a printout opens, against the seeded sandbox, on a school laptop: the print
// dialog of every printout fits a 1024 x 640 screen and the pages it prints keep every word inside the
// printable area of the sheet; the admissions dossier, the acceptance letter and the score-edit dialog
// fit the window at both laptop sizes; the score sheet's table takes the room under its rows; the
// sign-in card keeps its button in reach with every notice showing.
#include "EveryScreen.h"
#include "FitChecks.h"

#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "kit/Modal.h"
#include "kit/PrintHost.h"
#include "screens/results/ResultsScreen.h"
#include "screens/results/ScoreEditDialog.h"
#include "screens/results/ScoreSheetCard.h"
#include "screens/results/ScoreSheetView.h"
#include "screens/results/ScoreTableView.h"
#include "screens/subjects/SubjectsScreen.h"
#include "shell/SignInScreen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace korvex;
using namespace korvex::test;
using namespace korvex::test::fit;
using namespace Qt::Literals::StringLiterals;

namespace {

const QSize kSmallScreen = kLaptopSizes.first();
// The demo school's open admission cycle, with applicants of every status.
const QString kOpenCycle = u"2026/2027 General Admissions"_s;

// The windows of their own a screen has open over the main window (the debtors list).
QList<QDialog *> openWindows()
{
    QList<QDialog *> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            open.append(dialog);
    }
    return open;
}

// A button a person can press now: in a window of its own or an open dialog first, else anywhere
// on the window, found by its text, tooltip or object name.
QAbstractButton *findButton(QWidget *window, const QString &name)
{
    const auto matches = [&](QAbstractButton *b) {
        return b->isVisible() && b->isEnabled() && (b->window() == window || openWindows().contains(b->window())) &&
               (b->text() == name || b->toolTip() == name || b->objectName() == name);
    };
    for (QDialog *own : openWindows()) {
        for (QAbstractButton *b : own->findChildren<QAbstractButton *>()) {
            if (matches(b))
                return b;
        }
    }
    for (Modal *dialog : window->findChildren<Modal *>()) {
        if (!dialog->isOpen())
            continue;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (matches(b))
                return b;
        }
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (matches(b))
            return b;
    }
    return nullptr;
}

QList<Modal *> openDialogs(QWidget *window)
{
    QList<Modal *> open;
    for (Modal *dialog : window->findChildren<Modal *>()) {
        if (dialog->isOpen())
            open.append(dialog);
    }
    return open;
}

// The words pdftotext finds outside the printable area of their page (10 mm from each edge), one
// sentence each, whether cut or drawn unseen; `words` counts all the words read.
QStringList wordsOffThePage(const QString &pdf, int *words)
{
    *words = 0;
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000))
        return {u"pdftotext did not finish"_s};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // A word may overhang the margin by its side bearings; what a printer cuts lies further out.
    constexpr double kMargin = PrintHost::kMarginMm * 72.0 / 25.4 - 2.0;
    static const QRegularExpression pageTag(uR"re(<page width="([\d.]+)" height="([\d.]+)">)re"_s);
    static const QRegularExpression wordTag(
        uR"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"_s);
    QStringList off;
    int page = 0;
    double width = 0;
    double height = 0;
    qsizetype at = 0;
    while (true) {
        const QRegularExpressionMatch nextPage = pageTag.match(html, at);
        const QRegularExpressionMatch nextWord = wordTag.match(html, at);
        if (!nextWord.hasMatch())
            break;
        if (nextPage.hasMatch() && nextPage.capturedStart() < nextWord.capturedStart()) {
            ++page;
            width = nextPage.captured(1).toDouble();
            height = nextPage.captured(2).toDouble();
            at = nextPage.capturedEnd();
            continue;
        }
        at = nextWord.capturedEnd();
        ++*words;
        const double x0 = nextWord.captured(1).toDouble();
        const double y0 = nextWord.captured(2).toDouble();
        const double x1 = nextWord.captured(3).toDouble();
        const double y1 = nextWord.captured(4).toDouble();
        // A word past the margin is cut off (the page is clipped to its printable area), or is a line
        // of the page before or after drawn unseen into the margin, which a search or a copy of the
        // page finds twice.
        if (x0 < kMargin || x1 > width - kMargin || y0 < kMargin || y1 > height - kMargin)
            off.append(u"page %1: \"%2\" at %3,%4-%5,%6 on a %7x%8 pt sheet"_s.arg(page)
                           .arg(nextWord.captured(5))
                           .arg(x0)
                           .arg(y0)
                           .arg(x1)
                           .arg(y1)
                           .arg(width)
                           .arg(height));
    }
    return off;
}

// With KORVEX_FIT_SHOTS set to a folder, what the checks look at is also written there as PNGs, to be
// looked at by a person: the window with its dialog, the print dialog, the first printed page.
QString shotsFolder()
{
    return qEnvironmentVariable("KORVEX_FIT_SHOTS");
}

void shoot(QWidget *w, const QString &name)
{
    if (shotsFolder().isEmpty())
        return;
    QDir().mkpath(shotsFolder());
    w->grab().save(QDir(shotsFolder()).filePath(name + u".png"_s));
}

void shootFirstPage(const QString &pdf, const QString &name)
{
    if (shotsFolder().isEmpty())
        return;
    QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
                                      pdf, QDir(shotsFolder()).filePath(name)});
}

QString slug(const char *tag)
{
    return QString::fromLatin1(tag).replace(u' ', u'-');
}

} // namespace

class DialogFitTest : public QObject {
    Q_OBJECT
private:
    EveryScreen m_app;
    QTemporaryDir m_pdfs;
    int m_printed = 0;          // print dialogs opened since the start
    QString m_pdf;              // where the last printout went
    QStringList m_dialogFaults; // what the last print dialog showed wrong

    // Opens the tab and waits for its screen.
    template <typename Screen> Screen *openScreen(const QString &tabId)
    {
        if (!m_app.open(tabId))
            return nullptr;
        return qobject_cast<Screen *>(m_app.screen());
    }

    void checkOpenDialogs(const QString &what, QStringList &problems)
    {
        for (Modal *dialog : openDialogs(m_app.window()))
            checkDialog(dialog, m_app.window(), what, problems);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start());
        QVERIFY(m_pdfs.isValid());
        // Where the print host would open the system print dialog, the real dialog is shown for the
        // printer the printout set up, looked at, and answered with "print to this PDF file".
        PrintHost::setDialogHook([this](QPrinter &printer, QWidget *parent) {
            {
                QPrintDialog dialog(&printer, parent);
                dialog.show();
                checkTopLevel(&dialog, kSmallScreen, m_dialogFaults);
                shoot(&dialog, u"print-dialog"_s);
                // With its options shown (copies, pages, paper) it grows: it must still fit.
                for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
                    if (b->isVisible() && b->text().remove(u'&').startsWith(u"Options"_s)) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        dialog.adjustSize();
                        checkTopLevel(&dialog, kSmallScreen, m_dialogFaults);
                        shoot(&dialog, u"print-dialog-options"_s);
                        break;
                    }
                }
                dialog.reject();
            }
            m_pdf = m_pdfs.filePath(u"printout-%1.pdf"_s.arg(++m_printed));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            return true;
        });
    }

    void cleanupTestCase() { PrintHost::setDialogHook({}); }

    // Every printout, reached as a person does from the keyboard at the smallest window: "row:<view>"
    // opens the first row of that list ("row:<view>=<word>" the first showing that word, "row:-<view>"
    // only chooses it), "key:<Right|Return>" presses that key on the list last chosen, "choose:<box>"
    // takes the first choice of that choice box,
    // and any other step presses the button of that text, tooltip or object name.
    void printoutsFit_data()
    {
        QTest::addColumn<QString>("tabId");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("fee transactions") << u"payments"_s << QStringList{u"Print Transactions"_s};
        QTest::newRow("fee receipt") << u"payments"_s
                                     << QStringList{u"row:transactionTable=Receipt"_s, u"receiptPrint"_s};
        QTest::newRow("debtors") << u"payments"_s << QStringList{u"openDebtors"_s, u"debtorsPrint"_s};
        QTest::newRow("expense ledger") << u"expenses"_s << QStringList{u"printLedger"_s};
        QTest::newRow("timetable") << u"timetable"_s << QStringList{u"Print Schedule"_s};
        QTest::newRow("attendance summary")
            << u"attendance"_s << QStringList{u"choose:attendanceClass"_s, u"Summary"_s, u"attendancePrintSummary"_s};
        QTest::newRow("inventory register") << u"inventory"_s << QStringList{u"printInventory"_s};
        QTest::newRow("report card") << u"results"_s << QStringList{u"row:resultsTable"_s, u"printCard"_s};
        QTest::newRow("class report cards")
            << u"results"_s
            << QStringList{u"row:-resultsTable"_s, u"key:Right"_s, u"key:Right"_s, u"key:Return"_s, u"printAll"_s};
        QTest::newRow("broadsheet") << u"results"_s
                                    << QStringList{u"row:-resultsTable"_s, u"key:Right"_s, u"key:Right"_s,
                                                   u"key:Return"_s, u"printBroadsheet"_s};
        QTest::newRow("acceptance letter")
            << u"admission"_s
            << QStringList{u"row:admissionCycleTable="_s + kOpenCycle, u"Accepted"_s, u"row:admissionApplicantTable"_s,
                           u"Acceptance Letter"_s, u"Print Offer Slip"_s};
    }

    void printoutsFit()
    {
        QFETCH(QString, tabId);
        QFETCH(QStringList, steps);
        QVERIFY(m_app.arrange(kSmallScreen, true));
        QVERIFY(m_app.open(tabId));
        QWidget *window = m_app.window();
        const int before = m_printed;
        m_dialogFaults.clear();
        QWidget *keys = nullptr; // where the keys of "key:" steps go: the list last chosen
        QStringList windowFaults;
        for (const QString &step : steps) {
            if (step.startsWith(u"row:"_s)) {
                const bool open = !step.startsWith(u"row:-"_s);
                const QStringList parts = step.mid(open ? 4 : 5).split(u'=');
                const QString name = parts.first();
                const QString word = parts.value(1);
                QAbstractItemView *view = nullptr;
                for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>(name)) {
                    if (v->isVisible())
                        view = v;
                }
                QVERIFY2(view && view->model(), qPrintable(step));
                QTRY_VERIFY_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()) > 0, 15000);
                QAbstractItemModel *model = view->model();
                int row = 0;
                while (!word.isEmpty() && row < model->rowCount(view->rootIndex())) {
                    bool shows = false;
                    for (int c = 0; c < model->columnCount(view->rootIndex()) && !shows; ++c)
                        shows = model->index(row, c, view->rootIndex()).data().toString().contains(word);
                    if (shows)
                        break;
                    ++row;
                }
                QVERIFY2(row < model->rowCount(view->rootIndex()), qPrintable(step));
                view->setFocus(Qt::TabFocusReason);
                view->setCurrentIndex(model->index(row, 0, view->rootIndex()));
                keys = view;
                if (open)
                    QTest::keyClick(view, Qt::Key_Return);
            } else if (step.startsWith(u"key:"_s)) {
                QVERIFY2(keys, qPrintable(step));
                QTest::keyClick(keys, step == u"key:Right"_s ? Qt::Key_Right : Qt::Key_Return);
            } else if (step.startsWith(u"choose:"_s)) {
                // The first choice of the box, by the keyboard: Down, and Enter in its list if one opened.
                QComboBox *box = nullptr;
                for (QComboBox *b : window->findChildren<QComboBox *>(step.mid(7))) {
                    if (b->isVisible())
                        box = b;
                }
                QVERIFY2(box, qPrintable(step));
                QTRY_VERIFY_WITH_TIMEOUT(box->count() > 0, 15000);
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_Down);
                if (QWidget *list = QApplication::activePopupWidget())
                    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Return);
                QVERIFY2(box->currentIndex() >= 0, qPrintable(step));
            } else {
                QAbstractButton *button = nullptr;
                QTRY_VERIFY2_WITH_TIMEOUT((button = findButton(window, step)), qPrintable(step), 15000);
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            }
            m_app.env.settle();
            QVERIFY(m_app.layoutsSettle());
            // A window a step opened fits the screen as it is before its printout is asked for.
            if (m_printed == before) {
                for (QDialog *own : openWindows()) {
                    checkTopLevel(own, kSmallScreen, windowFaults);
                    shoot(own, u"window-"_s + own->objectName());
                }
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_printed == before + 1, 15000);
        QStringList problems = m_dialogFaults + windowFaults;
        int words = 0;
        for (const QString &off : wordsOffThePage(m_pdf, &words))
            problems.append(u"printed beyond the margin: "_s + off);
        shootFirstPage(m_pdf, u"printout-"_s + slug(QTest::currentDataTag()));
        for (QDialog *own : openWindows())
            own->reject();
        for (Modal *dialog : openDialogs(window))
            dialog->close();
        m_app.close(tabId);
        QVERIFY2(words > 20, qPrintable(u"%1 words printed"_s.arg(words)));
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // The applicant's whole record and the letter it leads to, opened from the keyboard on an accepted
    // applicant (the longest dossier: its decisions and the letter's button), at both laptop sizes.
    void dossierAndLetterFit()
    {
        QStringList problems;
        for (const QSize size : kLaptopSizes) {
            QVERIFY(m_app.arrange(size, true));
            QVERIFY(m_app.open(u"admission"_s));
            QWidget *window = m_app.window();
            auto *cycles = window->findChild<QAbstractItemView *>(u"admissionCycleTable"_s);
            QVERIFY(cycles);
            QTRY_VERIFY_WITH_TIMEOUT(cycles->model()->rowCount() > 0, 15000);
            int open = 0;
            while (open < cycles->model()->rowCount() &&
                   !cycles->model()->index(open, 0).data().toString().contains(kOpenCycle))
                ++open;
            QVERIFY(open < cycles->model()->rowCount());
            cycles->setFocus(Qt::TabFocusReason);
            cycles->setCurrentIndex(cycles->model()->index(open, 0));
            QTest::keyClick(cycles, Qt::Key_Return);
            QAbstractButton *approved = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((approved = findButton(window, u"Accepted"_s)), 15000);
            QTest::mouseClick(approved, Qt::LeftButton);
            auto *applicants = window->findChild<QAbstractItemView *>(u"admissionApplicantTable"_s);
            QVERIFY(applicants);
            QTRY_VERIFY_WITH_TIMEOUT(applicants->isVisible() && applicants->model()->rowCount() > 0, 15000);
            applicants->setFocus(Qt::TabFocusReason);
            applicants->setCurrentIndex(applicants->model()->index(0, 0));
            QTest::keyClick(applicants, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(openDialogs(window).size() == 1, 15000);
            QVERIFY(m_app.layoutsSettle());
            const QString where = u" at %1x%2"_s.arg(size.width()).arg(size.height());
            checkOpenDialogs(u" (dossier)"_s + where, problems);
            if (size == kSmallScreen)
                shoot(window, u"admission-dossier"_s);
            QAbstractButton *letter = findButton(window, u"Acceptance Letter"_s);
            QVERIFY(letter);
            letter->setFocus(Qt::TabFocusReason);
            QTest::keyClick(letter, Qt::Key_Space);
            QTRY_VERIFY_WITH_TIMEOUT(findButton(window, u"Print Offer Slip"_s), 15000);
            QVERIFY(m_app.layoutsSettle());
            checkOpenDialogs(u" (letter)"_s + where, problems);
            if (size == kSmallScreen)
                shoot(window, u"admission-acceptance-letter"_s);
            for (Modal *dialog : openDialogs(window))
                dialog->close();
            m_app.close(u"admission"_s);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // A score sheet opened from the subjects' allocations: its score-edit dialog fits at both sizes,
    // and in the table view the table reaches down to its pages, whichever view was shown before.
    void scoreSheetFits()
    {
        QStringList problems;
        for (const QSize size : kLaptopSizes) {
            QVERIFY(m_app.arrange(size, true));
            auto *subjects = openScreen<SubjectsScreen>(u"subjects"_s);
            QVERIFY(subjects);
            QTRY_VERIFY_WITH_TIMEOUT(!subjects->isLoading() && !subjects->allocations().isEmpty(), 15000);
            subjects->openScoreSheet(subjects->allocations().first());
            ResultsScreen *results = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((results = qobject_cast<ResultsScreen *>(m_app.screen())), 15000);
            ScoreSheetView *sheet = results->scoreSheet();
            QTRY_VERIFY_WITH_TIMEOUT(!sheet->isLoading() && !sheet->cards().isEmpty(), 15000);
            QVERIFY(m_app.layoutsSettle());
            const QString where = u" at %1x%2"_s.arg(size.width()).arg(size.height());

            QAbstractButton *edit = sheet->cards().first()->editButton();
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit, Qt::Key_Space);
            QTRY_VERIFY_WITH_TIMEOUT(sheet->editDialog()->isOpen(), 15000);
            QVERIFY(m_app.layoutsSettle());
            checkDialog(sheet->editDialog(), m_app.window(), where, problems);
            if (size == kSmallScreen)
                shoot(m_app.window(), u"score-edit-dialog"_s);
            sheet->editDialog()->close();

            QAbstractButton *tableButton = findButton(m_app.window(), u"tableView"_s);
            QVERIFY(tableButton);
            QTest::mouseClick(tableButton, Qt::LeftButton);
            QVERIFY(m_app.layoutsSettle());
            ScoreTableView *table = sheet->table();
            auto *views = qobject_cast<QStackedWidget *>(table->parentWidget());
            QVERIFY(table->isVisible() && views);
            if (size == kSmallScreen)
                shoot(m_app.window(), u"score-sheet-table"_s);
            // The rows end where the stack ends: nothing of the card view's height is left under them.
            if (views->height() > table->height())
                problems.append(u"the score table is %1 px tall in a view of %2 px%3"_s.arg(table->height())
                                    .arg(views->height())
                                    .arg(where));
            QTest::mouseClick(findButton(m_app.window(), u"cardsView"_s), Qt::LeftButton);
            m_app.close(u"results"_s);
            m_app.close(u"subjects"_s);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }

    // The sign-in card with all it can say at once: the offline notice, a failed attempt and the
    // changes waiting on this computer, named for the one signing in. The window keeps its size and the
    // sign-in button stays in reach. Last: it ends the fixture's session.
    void signInCardFits()
    {
        SignedInSandbox &env = m_app.env;
        MutationQueue *queue = env.data->mutationQueue();
        QVERIFY(env.sandbox.down());
        env.monitor.setOnline(false);
        for (int i = 0; i < 5; ++i) {
            MutationDescriptor d;
            d.feature = u"general"_s;
            d.operation = u"CREATE"_s;
            d.method = u"POST"_s;
            d.path = u"/section/create"_s;
            d.payload = QJsonObject{{u"name"_s, u"Evening classes %1"_s.arg(i)}};
            d.displaySnapshot =
                QJsonValue(u"New section · Evening classes for adult learners of the community %1"_s.arg(i));
            QVERIFY(awaitTask(queue->run(d)).outcome().pending);
        }
        const QString email = queue->owner().email;
        QVERIFY(!email.isEmpty());
        // The session ended by the service, not signed out: the changes stay on this computer.
        awaitDone(env.data->sessionStore()->endSession());
        QVERIFY(queue->owner().id.isEmpty());

        QStringList problems;
        SignInScreen screen(env.data->sessionStore(), &env.monitor);
        screen.resize(kSmallScreen);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClicks(screen.emailField(), email);
        QTest::keyClicks(screen.passwordField(), u"not-the-password"_s);
        QTest::keyClick(screen.passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screen.errorNotice()->isVisible() && !env.data->sessionStore()->state().isLoading,
                                 15000);
        QVERIFY(screen.offlineNotice()->isVisible());
        QVERIFY(screen.waitingNotice()->isVisible());
        QVERIFY2(screen.waitingNotice()->text().contains(u"will be sent after you sign in"_s),
                 qPrintable(screen.waitingNotice()->text()));
        QTest::qWait(50);
        QApplication::processEvents();
        if (screen.size() != kSmallScreen)
            problems.append(u"the sign-in window is %1x%2"_s.arg(screen.width()).arg(screen.height()));
        if (screen.minimumSizeHint().height() > kSmallScreen.height())
            problems.append(u"the sign-in screen needs %1 px of height"_s.arg(screen.minimumSizeHint().height()));
        checkButtons(&screen, problems);
        checkPages(&screen, problems);
        shoot(&screen, u"sign-in-every-notice"_s);
        // Nothing of the card lies over another part of it (a notice over the field under it).
        QWidget *card = screen.findChild<QWidget *>(u"authCard"_s);
        QVERIFY(card);
        QList<QWidget *> parts;
        for (QWidget *w : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible())
                parts.append(w);
        }
        for (qsizetype a = 0; a < parts.size(); ++a) {
            for (qsizetype b = a + 1; b < parts.size(); ++b) {
                if (parts[a]->geometry().intersects(parts[b]->geometry()))
                    problems.append(u"%1 lies over %2"_s.arg(describe(parts[a]), describe(parts[b])));
            }
        }
        // Every notice shows its whole text, none squeezed below what it needs.
        for (QLabel *notice : {screen.offlineNotice(), screen.errorNotice(), screen.waitingNotice()}) {
            if (notice->height() < notice->heightForWidth(notice->width()))
                problems.append(u"%1 is %2 px for a text of %3 px"_s.arg(describe(notice))
                                    .arg(notice->height())
                                    .arg(notice->heightForWidth(notice->width())));
        }
        // The button is in reach: scrolled to, it lies inside the window.
        auto *area = screen.findChild<QScrollArea *>();
        if (area)
            area->ensureWidgetVisible(screen.submitButton());
        const QRect button(screen.submitButton()->mapTo(&screen, QPoint(0, 0)), screen.submitButton()->size());
        if (!screen.rect().contains(button))
            problems.append(u"\"Sign In to School\" lies at %1,%2 outside the %3x%4 window"_s.arg(button.x())
                                .arg(button.y())
                                .arg(screen.width())
                                .arg(screen.height()));
        QVERIFY2(problems.isEmpty(), qPrintable(u"\n"_s + problems.join(u'\n')));
    }
};

QTEST_MAIN(DialogFitTest)
#include "DialogFitTest.moc"
