// Workbooks against a real peer: the office suite reads what we export with the same cells and
// types, and what it writes as .xlsx and .xls reads back through readWorkbookRows with the same rows.
#include "LoSupport.h"

#include "kit/FileDialogs.h"
#include "kit/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvex;

namespace {

OrderedRecord rec(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    return OrderedRecord(pairs);
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString describe(const WorkbookRows &rows)
{
    QStringList out;
    for (const OrderedRecord &r : rows) {
        QStringList cells;
        for (const auto &[k, v] : r)
            cells << k + QLatin1Char('=') + json::stringify(v);
        out << QLatin1Char('{') + cells.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class WorkbookRoundTripTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exportIsReadByLibreOffice();
    void emptyExportHasNoHeadingLine();
    void libreOfficeWorkbooksReadBack_data();
    void libreOfficeWorkbooksReadBack();

private:
    QString toCsv(const QString &xlsx);
    QTemporaryDir m_dir;
    std::unique_ptr<LibreOffice> m_office;
};

void WorkbookRoundTripTest::initTestCase()
{
    QVERIFY2(!LibreOffice::program().isEmpty(), "soffice is missing: run scripts/setup (libreoffice-calc-nogui)");
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("profile"));
    m_office = std::make_unique<LibreOffice>(m_dir.filePath(QStringLiteral("profile")));
}

// CSV with every text cell quoted and numbers bare, so the cell types survive the conversion.
QString WorkbookRoundTripTest::toCsv(const QString &xlsx)
{
    QString error;
    const QString out =
        m_office->convert(xlsx, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,false,true"),
                          QStringLiteral("csv"), QFileInfo(xlsx).absolutePath(), &error);
    if (out.isEmpty())
        qWarning("%s", qPrintable(error));
    return out.isEmpty() ? QString() : readText(out);
}

void WorkbookRoundTripTest::exportIsReadByLibreOffice()
{
    // Headings in order of first appearance; a later row brings a new column; values missing here
    // and there; numbers that are whole, fractional and negative; a numeric-looking text stays text.
    const WorkbookRows rows{
        rec({{"Surname", "Obi"}, {"First Name", "Ada"}, {"Age", 12}, {"Fees Paid", 150000.5}}),
        rec({{"First Name", "Ọlá"}, {"Surname", "Adé-Bánjọ"}, {"Code", "00123"}}),
        rec({{"Age", -3}, {"Fees Paid", 0}, {"Note", "comma, and \"quote\""}}),
    };
    const QString path = m_dir.filePath(QStringLiteral("export.xlsx"));
    QString offered;
    const auto previous = fileDialogs::setSaveHook([&](const fileDialogs::Request &r) {
        offered = r.suggestedName;
        return path;
    });
    const auto outcome =
        exportWorkbook(rows, QStringLiteral("Students"), QStringLiteral("Korvex_Students_Roster.xlsx"));
    fileDialogs::setSaveHook(previous);
    QVERIFY2(outcome.saved(), qPrintable(outcome.error));
    QCOMPARE(offered, QStringLiteral("Korvex_Students_Roster.xlsx"));

    const QString csv = toCsv(path);
    QCOMPARE(csv, QStringLiteral("\"Surname\",\"First Name\",\"Age\",\"Fees Paid\",\"Code\",\"Note\"\n"
                                 "\"Obi\",\"Ada\",12,150000.5,,\n"
                                 "\"Adé-Bánjọ\",\"Ọlá\",,,\"00123\",\n"
                                 ",,-3,0,,\"comma, and \"\"quote\"\"\"\n"));

    // The sheet carries the given name, and reading our own file gives the rows back as written.
    const WorkbookReadResult back = readWorkbookRows(path);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.rows.size(), 3);
    QCOMPARE(back.rows.at(0), rows.at(0));
    QCOMPARE(back.rows.at(1), (rec({{"Surname", "Adé-Bánjọ"}, {"First Name", "Ọlá"}, {"Code", "00123"}})));
    QCOMPARE(back.rows.at(2), (rec({{"Age", -3}, {"Fees Paid", 0}, {"Note", "comma, and \"quote\""}})));
}

void WorkbookRoundTripTest::emptyExportHasNoHeadingLine()
{
    const QString path = m_dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(writeWorkbook({}, QStringLiteral("Curriculum"), path).isEmpty());
    QCOMPARE(toCsv(path).trimmed(), QString()); // an empty sheet converts to one blank line
    const WorkbookReadResult back = readWorkbookRows(path);
    QVERIFY(back.ok());
    QVERIFY(back.rows.isEmpty());
}

void WorkbookRoundTripTest::libreOfficeWorkbooksReadBack_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("extension");
    QTest::newRow("xlsx") << "xlsx:Calc Office Open XML"
                          << "xlsx";
    QTest::newRow("xls") << "xls:MS Excel 97"
                         << "xls";
}

void WorkbookRoundTripTest::libreOfficeWorkbooksReadBack()
{
    QFETCH(QString, target);
    QFETCH(QString, extension);
    // A bulk-admission sheet as a school would type it: an entirely empty line in the middle, a row
    // with gaps, numbers, a text that only looks like a number, and a trailing empty line.
    const QString csv = QStringLiteral("Surname,First Name,Class,Age,Fee,Reg No\n"
                                       "Obi,Ada,JSS 1A,12,45000,\"00123\"\n"
                                       ",,,,,\n"
                                       "Bello,,JSS 2B,,1500.75,\n"
                                       "\"Eze, Jr.\",Chidi,SS 3,17,-20,KVX/9\n"
                                       ",,,,,\n");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("admission.csv"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(csv.toUtf8());
    f.close();
    QString error;
    const QString book = m_office->convert(source, target, extension, dir.path(), &error,
                                           QStringLiteral("CSV:44,34,76,1,,0,true,false"));
    QVERIFY2(!book.isEmpty(), qPrintable(error));

    const WorkbookReadResult result = readWorkbookRows(book);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const WorkbookRows expected{
        rec({{"Surname", "Obi"},
             {"First Name", "Ada"},
             {"Class", "JSS 1A"},
             {"Age", 12},
             {"Fee", 45000},
             {"Reg No", "00123"}}),
        rec({{"Surname", "Bello"}, {"Class", "JSS 2B"}, {"Fee", 1500.75}}),
        rec({{"Surname", "Eze, Jr."},
             {"First Name", "Chidi"},
             {"Class", "SS 3"},
             {"Age", 17},
             {"Fee", -20},
             {"Reg No", "KVX/9"}}),
    };
    QVERIFY2(result.rows == expected, qPrintable(describe(result.rows)));
}

QTEST_MAIN(WorkbookRoundTripTest)
#include "WorkbookRoundTripTest.moc"
