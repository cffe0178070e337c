// Renders what the money and documents work shows, signed in to the sandbox's demonstration school, into
// the directory given as the first argument: a receipt with kobo, the debtors list, and the first page
// of the printed transactions list and of a class broadsheet (as PNG at 60 dpi).
#include "FinanceHarness.h"
#include "Screenshots.h"

#include "screens/fees/DebtorsDialog.h"
#include "screens/fees/FeeModels.h"
#include "screens/fees/FeesScreen.h"
#include "screens/fees/ReceiptDialog.h"
#include "screens/fees/ReceiptView.h"
#include "screens/results-overview/ResultsOverviewModel.h"
#include "screens/results-overview/ResultsOverviewView.h"
#include "screens/results/ResultsScreen.h"

#include "data/SessionStore.h"
#include "shell/TabStore.h"

#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;

namespace {

// Turns page one of a PDF into a PNG and reports the result on standard output. png is a path
// without its extension, because pdftoppm adds it: "debtors-printout" becomes
// "debtors-printout.png". -f 1 and -l 1 limit the range to the first page, and -singlefile keeps a
// page number out of the name. A tool that cannot be started gives -2 and a crash gives -1, so
// both count as failure like any other nonzero exit code.
bool firstPageAsPng(const QString &pdf, const QString &png)
{
    const int rc = QProcess::execute(u"pdftoppm"_qs, {u"-png"_qs, u"-r"_qs, u"60"_qs, u"-f"_qs, u"1"_qs, u"-l"_qs,
                                                      u"1"_qs, u"-singlefile"_qs, pdf, png});
    std::printf("%s %s.png\n", rc == 0 ? "wrote" : "FAILED", qPrintable(png));
    return rc == 0;
}

} // namespace

// Works in two separate sandbox sessions. The finance user's session gets an extra payment record,
// then supplies the transactions printout, the receipt and the debtors list; the director's
// session supplies the broadsheet. Each printout goes to a PDF first and is converted once the
// print job has reported its end. Failures gather in ok and decide the exit code, while a failed
// sign-in ends the run at once.
int main(int argc, char **argv)
{
    Screenshots shots(argc, argv);
    shots.settleMs = 300;
    const QString out = shots.outputDir();
    // pdftoppm writes straight into these directories and does not create them itself.
    QDir().mkpath(out + u"/fees"_qs);
    QDir().mkpath(out + u"/results-overview"_qs);
    SignedInSandbox env;
    if (!shots.signIn(env, SandboxProcess::financeEmail()))
        return 1;
    const QString token = env.data->sessionStore()->accessToken().value_or(QString());
    const QJsonArray all =
        env.sandbox.get("/payment/get-all-school-fees-transaction?limit=1000", token).object().value("data").toArray();
    QJsonObject model;
    // There is no break, so the last successful payment wins. Its student and fee ids are borrowed
    // below so that the new record points at ones that already exist.
    for (const QJsonValue &v : all)
        if (v.toObject().value("status").toString() == "successful")
            model = v.toObject();
    const QString school = env.data->sessionStore()->state().user->value("school").toObject().value("_id").toString();
    // Inserted before the fees screen is opened, so that its first load can include the record.
    // The amount has a fractional part, 90 kobo, and the time lies close to midnight: 23:30 UTC on
    // 2 January is already 00:30 on 3 January one hour further east.
    env.sandbox.insertRecords("payments",
                              {QJsonObject{{"reference", "KVX-T2-KOBO01"},
                                           {"amount", 12345678.90},
                                           {"status", "successful"},
                                           {"studentId", model.value("studentId").toObject().value("_id")},
                                           {"schoolFeesId", model.value("schoolFeesId").toObject().value("_id")},
                                           {"method", "bank-transfer"},
                                           {"source", "office"},
                                           {"tellerReference", "TLR-0099812"},
                                           {"school", school},
                                           {"createdAt", "2027-01-02T23:30:00.000Z"},
                                           {"updatedAt", "2027-01-02T23:30:00.000Z"}}});
    bool ok = true;
    {
        FinanceHarness<FeesScreen> h;
        h.open(env, env.dir.path());
        FeesScreen *fees = h.screen;
        waitUntil([&] { return !fees->isLoading(); }, 20000);
        // The whole filtered list on paper.
        QSignalSpy printed(h.printer.get(), &PrintHost::jobFinished);
        fees->printTransactions();
        // wait gives false on a timeout, which skips the conversion of a PDF that may not be
        // complete.
        ok = printed.wait(30000) && firstPageAsPng(h.pdfPath, out + u"/fees/transactions-printout"_qs) && ok;
        // Typed only after the printout, which should not be narrowed to one payment. The
        // reference is the inserted record's, so row 0 below is meant to be that payment.
        QTest::keyClicks(fees->searchField(), "KVX-T2-KOBO01");
        QSignalSpy receipt(fees, &FeesScreen::receiptFinished);
        fees->openReceipt(0);
        receipt.wait(15000);
        waitUntil([&] { return fees->receiptDialog()->view()->hasLogo(); }, 5000);
        ok = shots.shoot(h.window.get(), u"fees/receipt-with-kobo.png"_qs) && ok;
        fees->receiptDialog()->close();
        fees->searchField()->clear();
        QSignalSpy ready(fees, &FeesScreen::debtorsReady);
        fees->openDebtors();
        ready.wait(20000);
        fees->debtorsDialog()->resize(1100, 700);
        ok = shots.shoot(fees->debtorsDialog(), u"fees/debtors-list.png"_qs) && ok;
        printed.clear();
        // Both print jobs write to the same path. Without the removal, a debtors job that produced
        // no file would leave the transactions PDF to be converted under the debtors name.
        QFile::remove(h.pdfPath);
        QTest::mouseClick(fees->debtorsDialog()->printButton(), Qt::LeftButton);
        ok = printed.wait(30000) && firstPageAsPng(h.pdfPath, out + u"/fees/debtors-printout"_qs) && ok;
        h.close();
    }
    {
        SignedInSandbox director;
        if (!director.start(SandboxProcess::directorEmail()))
            return 1;
        auto window = std::make_unique<QWidget>();
        window->resize(1280, 840);
        auto *layout = new QVBoxLayout(window.get());
        auto printer = std::make_unique<PrintHost>(window.get(), 0);
        const QString pdf = director.dir.filePath("broadsheet.pdf");
        // The hook is set through a static call, not on this printer alone, and directs the output
        // to a PDF file. It captures the path by value, so it does not depend on the local
        // variable.
        PrintHost::setDialogHook([pdf](QPrinter &p, QWidget *) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
            return true;
        });
        ScreenContext context = director.context();
        context.printer = printer.get();
        director.tabs->openTab(u"results"_qs, {u"Results"_qs, QJsonObject{}});
        auto *screen = new ResultsScreen(context, window.get());
        // The window is the screen's parent and deletes it, hence the plain new above.
        layout->addWidget(screen);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        // Rows are required as well as the end of loading, since a screen that has not begun to
        // load may also report that it is not loading. The next step calls first(), which must not
        // be used on an empty list.
        waitUntil([&] { return !screen->overview()->isLoading() && screen->overview()->model()->rowCount() > 0; },
                  20000);
        screen->overview()->openGroup(screen->overview()->model()->groups().first().key);
        ok = shots.shoot(window.get(), u"results-overview/class-cards-with-broadsheet.png"_qs) && ok;
        QSignalSpy printed(printer.get(), &PrintHost::jobFinished);
        QTest::mouseClick(screen->overview()->printBroadsheetButton(), Qt::LeftButton);
        ok = printed.wait(30000) && firstPageAsPng(pdf, out + u"/results-overview/broadsheet-printout"_qs) && ok;
        // Clears the hook so that it does not stay in force beyond this block.
        PrintHost::setDialogHook({});
    }
    return ok ? 0 : 1;
}
