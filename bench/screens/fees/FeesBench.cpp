// Figures of the fee ledger with 10,000 payments: reading the service's list into a shown table, one
// keystroke of the search through the real field and table on a window (goal: under one frame, 16 ms),
// the revenue total, and one receipt drawn to a PDF. Medians of repeated runs; asserts nothing.
#include "screens/fees/FeeModels.h"
#include "screens/fees/FeeRecords.h"
#include "screens/fees/ReceiptView.h"
#include "screens/finance-common/FinanceTable.h"

#include "assets.h"
#include "kit/PrintHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// payments() picks from this list and kLast by index: the first name by i % 12, the last name by
// (i / 12) % 12. The 144 pairs therefore come round in a fixed order, and "Okafor" falls on 12
// payments in every 144, which is 840 of the 10,000.
const QStringList kFirst{u"Chinedu"_s, u"Aisha"_s,  u"Tunde"_s, u"Ngozi"_s,  u"Emeka"_s,  u"Funmilayo"_s,
                         u"Ibrahim"_s, u"Adaeze"_s, u"Segun"_s, u"Zainab"_s, u"Obinna"_s, u"Yetunde"_s};
const QStringList kLast{u"Okafor"_s, u"Bello"_s, u"Adeyemi"_s, u"Eze"_s,     u"Ogunleye"_s, u"Musa"_s,
                        u"Nwosu"_s,  u"Lawal"_s, u"Ibekwe"_s,  u"Danjuma"_s, u"Adeleke"_s,  u"Okon"_s};
// The repeated entry is a weight: payments() takes i % 5, so three payments in five are
// successful, 6,000 of the 10,000.
const QStringList kStatus{u"successful"_s, u"successful"_s, u"successful"_s, u"pending"_s, u"cancelled"_s};

// Takes its list by value, so sorting leaves the caller's samples in the order they were measured.
// An even count gives the upper of the two middle values: 60 keystrokes give index 30, the 31st
// smallest.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QJsonArray payments(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) {
        // Every field follows from i alone, so each start of the program measures the same data.
        // For i = 100 the amount is 150000 + 3 * 12.35 = 150037.05, and the day is 1 + 100 % 28 =
        // 17. The modulo of 28 keeps the day within the month.
        out.append(QJsonObject{
            {u"_id"_s, u"pay-%1"_s.arg(i)},
            {u"reference"_s, u"KVX-T2-%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
            {u"amount"_s, 150000.0 + (i % 97) * 12.35},
            {u"status"_s, kStatus.at(i % kStatus.size())},
            {u"createdAt"_s, u"2026-01-%1T10:00:00.000Z"_s.arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {u"studentId"_s, QJsonObject{{u"firstName"_s, kFirst.at(i % kFirst.size())},
                                         {u"lastName"_s, kLast.at((i / 12) % kLast.size())},
                                         {u"registrationNumber"_s, u"SHA/2024/%1"_s.arg(i, 5, 10, QLatin1Char('0'))},
                                         {u"class"_s, QJsonObject{{u"code"_s, u"JSS%1"_s.arg(1 + i % 3)}}}}},
            {u"schoolFeesId"_s, QJsonObject{{u"amount"_s, 185000},
                                            {u"section"_s, QJsonObject{{u"name"_s, u"Junior Secondary"_s}}},
                                            {u"term"_s, QJsonObject{{u"term"_s, u"2nd"_s}}},
                                            {u"session"_s, QJsonObject{{u"session"_s, u"2025/2026"_s}}}}}});
    }
    return out;
}

void report(const char *what, double ms, double goal)
{
    // A goal of 0 means there is none, which also keeps the ratio from dividing by zero. A ratio
    // under 1 is within the goal.
    if (goal > 0)
        std::printf("%-46s median %8.2f ms   goal %6.1f ms   ratio %.2f\n", what, ms, goal, ms / goal);
    else
        std::printf("%-46s median %8.2f ms\n", what, ms);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    // Built once and outside the timings, so the load figure holds the parsing of the JSON but not
    // the making of it.
    const QJsonArray raw = payments(10000);

    QWidget window;
    window.resize(1280, 840);
    auto *layout = new QVBoxLayout(&window);
    auto *search = new QLineEdit(&window);
    auto *table = new FinanceTableView(&window);
    auto *model = new FeeTransactionModel(&window);
    table->setModel(model);
    layout->addWidget(search);
    layout->addWidget(table, 1);
    // Both objects live in this thread, so the slot runs inside the key event. The filter is done
    // by the time keyClick() returns, and its cost falls within the keystroke's timing.
    QObject::connect(search, &QLineEdit::textChanged, model, &FeeTransactionModel::setSearch);
    window.show();
    // Painting needs a window that is really on the screen. Without one the paint times would mean
    // nothing, so the run ends with 1.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    QList<double> load, keystroke, totals, pdf;
    QElapsedTimer t;
    for (int run = 0; run < 9; ++run) {
        t.start();
        // A fresh list for each run, because setTransactions() below is handed the list by move.
        QList<FeeTransaction> list;
        list.reserve(raw.size());
        for (const QJsonValue &v : raw)
            list.append(FeeTransaction::fromJson(v.toObject()));
        model->setTransactions(std::move(list));
        // repaint() paints at once, where update() would only post the paint and let it slip past
        // the clock reading below.
        table->repaint();
        load.append(t.nsecsElapsed() / 1e6);
    }
    // Typing "okafor" and deleting it again: each key filters all 10,000 and repaints the page.
    for (int run = 0; run < 5; ++run) {
        // A range loop over the QByteArray visits the six letters only. Over the bare literal it
        // would also visit the closing null character.
        for (const char c : QByteArray("okafor")) {
            t.start();
            QTest::keyClick(search, c);
            table->repaint();
            keystroke.append(t.nsecsElapsed() / 1e6);
        }
        // Six deletions undo the six letters, so the next run starts again from an empty search.
        // With five runs this gives 5 * 12 = 60 samples.
        for (int i = 0; i < 6; ++i) {
            t.start();
            QTest::keyClick(search, Qt::Key_Backspace);
            table->repaint();
            keystroke.append(t.nsecsElapsed() / 1e6);
        }
    }
    // Writing each sum to a volatile keeps the compiler from dropping a result that nothing else
    // uses, and the work with it.
    volatile Kobo sink = 0;
    for (int run = 0; run < 21; ++run) {
        t.start();
        sink = sink + fees::revenue(model->transactions());
        totals.append(t.nsecsElapsed() / 1e6);
    }
    QTemporaryDir dir;
    const FeeReceipt receipt = FeeReceipt::merged(FeeReceipt::fallback(model->transactions().first(), {}),
                                                  QJsonObject{{u"transaction"_s, raw.first()}});
    for (int run = 0; run < 5; ++run) {
        // The view is new for each run and is filled before the clock starts, so the figure covers
        // making the print copy and writing the PDF.
        ReceiptView view;
        view.setReceipt(receipt);
        t.start();
        PrintHost::printToPdf({view.printCopy()}, dir.filePath(u"receipt-%1.pdf"_s.arg(run)));
        pdf.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("fee ledger with %lld payments\n", static_cast<long long>(raw.size()));
    report("load 10,000 payments into the shown table", median(load), 0);
    report("search keystroke (filter + repaint)", median(keystroke), 16);
    report("revenue total in kobo", median(totals), 0);
    report("one receipt to PDF", median(pdf), 0);
    return 0;
}
