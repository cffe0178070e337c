// Figures of the inventory: one keystroke in the register's search over 500 items, through the real
// model and painted table on a shown window (the filter, the model's reset and one paint of the table;
// goal: under one frame, 16 ms). Medians of repeated runs, printed with their ratio to the goal;
// asserts nothing.
#include "screens/inventory/InventoryRecords.h"
#include "screens/inventory/InventoryTableModel.h"
#include "screens/inventory/InventoryTableView.h"

#include "assets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QList<inventory::InventoryItem> items(int n)
{
    const QStringList names{
        u"Mathematics textbook"_s, u"Lab coat"_s, u"Student desk"_s, u"Projector"_s, u"Football"_s, u"A4 paper"_s,
        u"Microscope"_s,           u"Uniform"_s};
    const QStringList places{u"Library store"_s, u"Lab 1"_s, u"Block A"_s, u"Sports store"_s, u"Admin store"_s};
    QList<inventory::InventoryItem> out;
    for (int i = 0; i < n; ++i) {
        QJsonArray moves;
        for (int m = 0; m < 6; ++m)
            moves.append(QJsonObject{{u"date"_s, u"2025-10-01T10:00:00.000Z"_s},
                                     {u"type"_s, m % 2 ? u"issue"_s : u"restock"_s},
                                     {u"quantity"_s, m + 1},
                                     {u"issuedTo"_s, u"JSS1 A"_s}});
        out.append(inventory::InventoryItem::fromJson(
            QJsonObject{{u"_id"_s, u"item%1"_s.arg(i)},
                        {u"itemName"_s, u"%1 %2"_s.arg(names.at(i % names.size())).arg(i)},
                        {u"category"_s, inventory::kCategories.at(i % inventory::kCategories.size())},
                        {u"quantity"_s, (i * 7) % 120},
                        {u"minThreshold"_s, 10},
                        {u"unit"_s, u"pieces"_s},
                        {u"unitCost"_s, 1500.5 + i},
                        {u"location"_s, places.at(i % places.size())},
                        {u"status"_s, (i * 7) % 120 == 0    ? u"out_of_stock"_s
                                      : (i * 7) % 120 <= 10 ? u"low_stock"_s
                                                            : u"in_stock"_s},
                        {u"movements"_s, moves}}));
    }
    return out;
}

// Typing "store" and deleting it again, one keystroke at a time.
QStringList keystrokes()
{
    QStringList out;
    const QString word = u"store"_s;
    for (int i = 1; i <= word.size(); ++i)
        out << word.left(i);
    for (int i = word.size() - 1; i >= 0; --i)
        out << word.left(i);
    return out;
}

void inventoryFigures()
{
    InventoryTableModel model;
    InventoryTableView view;
    view.setInventoryModel(&model);
    view.resize(1000, 620);
    view.show();
    QApplication::processEvents();
    model.setItems(items(500));
    QApplication::processEvents();
    QList<double> ms, filterMs;
    QElapsedTimer t;
    for (int round = 0; round < 20; ++round) {
        for (const QString &text : keystrokes()) {
            t.start();
            model.setSearch(text);
            filterMs << t.nsecsElapsed() / 1e6;
            // The window paints once per keystroke: the model's reset and this paint are what the
            // user waits for. The update the reset posted is drained outside the timing.
            view.viewport()->repaint();
            ms << t.nsecsElapsed() / 1e6;
            QApplication::processEvents();
        }
    }
    QList<double> paintMs;
    for (int round = 0; round < 50; ++round) {
        t.start();
        view.viewport()->repaint();
        paintMs << t.nsecsElapsed() / 1e6;
    }
    QList<double> totals;
    const auto list = items(500);
    for (int round = 0; round < 200; ++round) {
        t.start();
        const auto totalsNow = inventory::totalsOf(list);
        totals << t.nsecsElapsed() / 1e6;
        Q_UNUSED(totalsNow);
    }
    const double m = median(ms);
    std::printf("inventory of 500 items\n");
    std::printf("  filter per keystroke (median):  %8.3f ms\n", median(filterMs));
    std::printf("  keystroke, filter + paint (med):  %8.3f ms   (%.3f of the 16 ms frame)\n", m, m / 16.0);
    std::printf("  keystroke, filter + paint (max):  %8.3f ms\n", *std::max_element(ms.begin(), ms.end()));
    std::printf("  one paint of the table (median):%8.3f ms\n", median(paintMs));
    std::printf("  four totals in kobo (median):   %8.3f ms\n", median(totals));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    inventoryFigures();
    return 0;
}
