// A school-sized admission sheet through the real dialog, and what the service stored afterwards: each
// student in the arm the sheet named (both arms of every level), with the phone and the registration
// number exactly as the office typed them, although the spreadsheet held both as numbers.
#include "StudentsHarness.h"

#include "screens/academic-common/StudentFields.h"
#include "screens/students/BulkAdmissionDialog.h"

#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>

#include <xlsxwriter.h>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SheetStudent {
    QString firstName;
    QString registrationNumber; // as the sheet shows it
    QString phone;              // as the sheet shows it
    QString armId;
};

// Every student the service holds, read page by page.
QList<QJsonObject> storedStudents(SignedInSandbox &env)
{
    QList<QJsonObject> out;
    for (int page = 1; page < 50; ++page) {
        const QJsonObject body =
            env.sandbox.get(u"/student?limit=1000&page=%1"_s.arg(page), env.token()).json.toObject();
        const QJsonArray students = body.value("students").toArray();
        for (const QJsonValue &v : students)
            out.append(v.toObject());
        if (students.isEmpty() || page >= body.value("pagination").toObject().value("totalPages").toInt())
            break;
    }
    return out;
}

} // namespace

class BulkAdmissionStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_env.start()); }
    void twoThousandRowsLandInTheirOwnArms();

private:
    SignedInSandbox m_env;
    QTemporaryDir m_dir;
};

void BulkAdmissionStoreTest::twoThousandRowsLandInTheirOwnArms()
{
    StudentsHarness h;
    QVERIFY(h.open(m_env));
    const QJsonArray arms = h.screen->arms();
    // The demonstration school has levels with two arms each (Primary 1-3, JSS1-3, SSS1-3): the sheet
    // must name the second arm as often as the first.
    QHash<QString, int> armsPerLevel;
    for (const QJsonValue &a : arms)
        ++armsPerLevel[a.toObject().value("code").toString()];
    QVERIFY(std::count_if(armsPerLevel.begin(), armsPerLevel.end(), [](int n) { return n == 2; }) >= 6);

    // The sheet, written by the spreadsheet library the way an office program writes it: registration
    // numbers and phones typed as numbers, the phones shown with their zero by the cell format (or by
    // a literal zero in the format, or typed as text).
    const QByteArray path = m_dir.filePath(u"admissions.xlsx"_s).toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Admissions");
    lxw_format *padded = workbook_add_format(book);
    format_set_num_format(padded, "00000000000");
    lxw_format *literalZero = workbook_add_format(book);
    format_set_num_format(literalZero, "\"0\"##########");
    const QList<const char *> headings{"First Name", "Last Name",     "Gender",         "Registration Number",
                                       "Class",      "Guardian Name", "Guardian Phone", "Relationship",
                                       "Address",    "City",          "State"};
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings.at(c), nullptr);
    QList<SheetStudent> expected;
    constexpr int kRows = 2000;
    for (int i = 0; i < kRows; ++i) {
        const QJsonObject arm = arms.at(i % arms.size()).toObject();
        const lxw_row_t row = lxw_row_t(i + 1);
        const double registration = 20260000 + i;
        const double phone = 8031100000.0 + i;
        SheetStudent s{u"Pupil%1"_s.arg(i), QString::number(qint64(registration)),
                       u"0"_s + QString::number(qint64(phone)), arm.value("_id").toString()};
        auto text = [&](int col, const QString &value) {
            worksheet_write_string(sheet, row, lxw_col_t(col), value.toUtf8().constData(), nullptr);
        };
        text(0, s.firstName);
        text(1, u"Placed"_s);
        text(2, i % 2 ? u"Female"_s : u"Male"_s);
        worksheet_write_number(sheet, row, 3, registration, nullptr);
        text(4, studentfields::armLabel(arm));
        text(5, u"Guardian %1"_s.arg(i));
        if (i % 3 == 0)
            worksheet_write_number(sheet, row, 6, phone, padded);
        else if (i % 3 == 1)
            worksheet_write_number(sheet, row, 6, phone, literalZero);
        else
            text(6, s.phone);
        text(7, u"Mother"_s);
        text(8, u"12 Allen Avenue"_s);
        text(9, u"Ikeja"_s);
        text(10, u"Lagos"_s);
        expected.append(s);
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    h.screen->headerButton(u"Bulk Upload"_s)->click();
    BulkAdmissionDialog *d = h.screen->bulkDialog();
    QVERIFY(d->isOpen());
    QCoro::waitFor(d->readFile(QString::fromUtf8(path)));
    QCOMPARE(d->rows().size(), kRows);
    QCOMPARE(d->importButton()->text(), u"Import 2000 Students"_s);
    d->importButton()->click();
    QVERIFY(waitUntil([&] { return !d->isOpen(); }, 120000));
    QVERIFY2(d->errorMessage().isEmpty(), qPrintable(d->errorMessage()));
    QCOMPARE(h.screen->notice(), u"2000 students admitted."_s);

    // What the service stored, student by student.
    QHash<QString, QJsonObject> byRegistration;
    for (const QJsonObject &s : storedStudents(m_env))
        byRegistration.insert(s.value("registrationNumber").toString(), s);
    QHash<QString, int> expectedPerArm;
    QHash<QString, int> storedPerArm;
    for (const SheetStudent &s : expected) {
        const auto it = byRegistration.constFind(s.registrationNumber);
        QVERIFY2(it != byRegistration.constEnd(), qPrintable(s.registrationNumber));
        QCOMPARE(it->value("firstName").toString(), s.firstName);
        QCOMPARE(it->value("class").toObject().value("_id").toString(), s.armId);
        QCOMPARE(it->value("nextOfKin").toObject().value("phoneNumber").toString(), s.phone);
        ++expectedPerArm[s.armId];
        ++storedPerArm[it->value("class").toObject().value("_id").toString()];
    }
    QCOMPARE(storedPerArm, expectedPerArm);
    // Each arm of a two-arm level received its own share.
    for (const QJsonValue &a : arms)
        QVERIFY(storedPerArm.value(a.toObject().value("_id").toString()) >= kRows / arms.size());
}

QTEST_MAIN(BulkAdmissionStoreTest)
#include "BulkAdmissionStoreTest.moc"
