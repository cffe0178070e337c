// A real table on the offscreen platform: its columns as wide as what they show, the columns that give
// way hidden in their order while the others need more than the table shows, and shown again when
// the window grows; a column the screen hid stays hidden.
#include "kit/ColumnFitter.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Name, Reference, Section, Decided by, Action: every cell a text of about the same width.
std::unique_ptr<QStandardItemModel> records()
{
    auto model = std::make_unique<QStandardItemModel>(3, 5);
    model->setHorizontalHeaderLabels({u"Name"_s, u"Reference"_s, u"Section"_s, u"Decided by"_s, u"Action"_s});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            model->setItem(row, column, new QStandardItem(u"Cell %1 of a list of records"_s.arg(column)));
    }
    return model;
}

// What a column's cells need (QTableView keeps its override protected; the base class's is public).
int contentWidth(const QTableView &table, int column)
{
    const QAbstractItemView &view = table;
    return view.sizeHintForColumn(column);
}

} // namespace

class ColumnFitterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsGiveWayInOrder_data()
    {
        QTest::addColumn<int>("width");         // of the table, in columns' worth of its own cells
        QTest::addColumn<QList<int>>("hidden"); // the columns that gave way
        QTest::newRow("room for all five") << 6 << QList<int>{};
        QTest::newRow("room for four") << 4 << QList<int>{3};
        QTest::newRow("room for three") << 3 << QList<int>{2, 3};
        QTest::newRow("room for one: the rest keep their width") << 1 << QList<int>{2, 3};
    }

    void columnsGiveWayInOrder()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, hidden);
        auto model = records();
        QTableView table;
        table.verticalHeader()->hide();
        table.setModel(model.get());
        auto *fitter = new ColumnFitter(&table, 0);
        fitter->setColumnsThatGiveWay({3, 2});
        const int cell = std::max(contentWidth(table, 0), 60);
        // First wide, so every column is fitted once, then at the width asked for, then wide again.
        const int frame = table.width() - table.viewport()->width();
        for (const int columns : {8, width, 8}) {
            table.resize(columns * cell + frame + 2, 200);
            table.show();
            QVERIFY(QTest::qWaitForWindowExposed(&table));
            const QList<int> expected = columns == width ? hidden : QList<int>{};
            QTRY_COMPARE_WITH_TIMEOUT(
                [&] {
                    QList<int> gone;
                    for (int c = 0; c < 5; ++c) {
                        if (table.isColumnHidden(c))
                            gone.append(c);
                    }
                    return gone;
                }(),
                expected, 5000);
            // The shown columns are never squeezed below what they show.
            for (int c = 0; c < 5; ++c) {
                if (!table.isColumnHidden(c))
                    QVERIFY2(table.columnWidth(c) >= contentWidth(table, c),
                             qPrintable(
                                 u"column %1: %2 < %3"_s.arg(c).arg(table.columnWidth(c)).arg(contentWidth(table, c))));
            }
        }
    }

    // A column the screen hid itself is not shown again by the fitter, however wide the table.
    void columnHiddenByTheScreenStaysHidden()
    {
        auto model = records();
        QTableView table;
        table.setModel(model.get());
        table.setColumnHidden(2, true);
        auto *fitter = new ColumnFitter(&table, 0);
        fitter->setColumnsThatGiveWay({2, 3});
        table.resize(2000, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTRY_VERIFY(table.columnWidth(0) > 300); // fitted: the first column takes the room left
        QVERIFY(table.isColumnHidden(2));
        QVERIFY(!table.isColumnHidden(3));
    }
};

QTEST_MAIN(ColumnFitterTest)
#include "ColumnFitterTest.moc"
