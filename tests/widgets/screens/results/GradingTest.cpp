/*
 * Checks how a total becomes a grade, a remark and a tone, both through GradingScale and through
 * the free functions. The table in grades_data pairs a settings value with a total and the
 * expected answer, and grades runs once for each row. The rows cover the standard scale, a
 * school's own bands and awkward input such as unsorted bands, equal minimums and text in place of
 * numbers. The remaining tests look at which bands are kept and at the names of the tones.
 */
#include "kit/Grading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace korvex;

// Lets a GradeTone be held in a QVariant, which is how the data table stores it and QFETCH reads
// it back.
Q_DECLARE_METATYPE(korvex::GradeTone)

// The grading scale every screen uses: the school's bands or the standard scale.
class GradingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grades_data()
    {
        QTest::addColumn<QJsonValue>("settings");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<GradeTone>("tone");

        // An object without gradeBands selects the standard scale.
        const QJsonValue none = QJsonObject{};
        QTest::newRow("standard A at its minimum") << none << 70.0 << "Grade A" << "A" << "Excellent" << GradeTone::Green;
        // Totals are not rounded before grading: 69.9 stays below the 70 that gives an A. The 39.5
        // row checks the same at the pass from F to E at 40.
        QTest::newRow("standard B") << none << 69.9 << "Grade B" << "B" << "Very Good" << GradeTone::Blue;
        QTest::newRow("standard C") << none << 50.0 << "Grade C" << "C" << "Good" << GradeTone::Amber;
        QTest::newRow("standard D") << none << 45.0 << "Grade D" << "D" << "Pass" << GradeTone::Orange;
        QTest::newRow("standard E") << none << 40.0 << "Grade E" << "E" << "Fair" << GradeTone::Orange;
        QTest::newRow("standard F") << none << 39.5 << "Grade F" << "F" << "Fail" << GradeTone::Red;
        // A total above 100 is not refused or cut down; it falls in the top band.
        QTest::newRow("three CAs full marks") << none << 120.0 << "Grade A" << "A" << "Excellent" << GradeTone::Green;
        QTest::newRow("empty list takes standard")
            << QJsonValue(QJsonObject{{"gradeBands", QJsonArray{}}}) << 65.0 << "Grade B" << "B" << "Very Good"
            << GradeTone::Blue;

        // Given out of order, lowest band at 30.
        const QJsonArray custom{QJsonObject{{"grade", "P"}, {"minScore", 30}, {"remark", "Pass"}},
                                QJsonObject{{"grade", "D"}, {"minScore", 75}, {"remark", "Distinction"}},
                                QJsonObject{{"grade", "M"}, {"minScore", "55"}, {"remark", "Merit"}}};
        const QJsonValue customSettings = QJsonObject{{"gradeBands", custom}};
        // The tone follows a band's place from the top, not its letter. Here D has the highest
        // minimum, 75, so it is green, while the standard D is orange.
        QTest::newRow("custom top") << customSettings << 80.0 << "Grade D" << "D" << "Distinction" << GradeTone::Green;
        // The minimum is given as the text "55" and is read as a number. A total equal to it
        // belongs to the band, so 55 gives M.
        QTest::newRow("custom text minimum") << customSettings << 55.0 << "Grade M" << "M" << "Merit"
                                             << GradeTone::Blue;
        // 12 is under the lowest minimum of 30, yet a grade is still given: the lowest band, whose
        // tone is red.
        QTest::newRow("below every band takes the lowest")
            << customSettings << 12.0 << "Grade P" << "P" << "Pass" << GradeTone::Red;

        const QJsonArray equal{QJsonObject{{"grade", "A1"}, {"minScore", 75}, {"remark", "First"}},
                               QJsonObject{{"grade", "A"}, {"minScore", 75}, {"remark", "Second"}},
                               QJsonObject{{"grade", "B"}, {"minScore", 50}, {"remark", "Third"}},
                               QJsonObject{{"grade", "C"}, {"minScore", 40}, {"remark", "Fourth"}},
                               QJsonObject{{"grade", "F"}, {"minScore", 0}, {"remark", "Last"}}};
        // 80 reaches both bands that start at 75. Sorting has to keep their given order, or A
        // could come out in place of A1.
        QTest::newRow("equal minimums: first listed wins")
            << QJsonValue(QJsonObject{{"gradeBands", equal}}) << 80.0 << "Grade A1" << "A1" << "First"
            << GradeTone::Green;
        // The two bands at 75 count as separate places, so C is fourth after A1, A and B.
        QTest::newRow("fourth band is orange")
            << QJsonValue(QJsonObject{{"gradeBands", equal}}) << 40.0 << "Grade C" << "C" << "Fourth"
            << GradeTone::Orange;
        // The list may also be passed without the object around it. 60 falls between 50 and 75,
        // which is the third place and so amber.
        QTest::newRow("a bare list") << QJsonValue(equal) << 60.0 << "Grade B" << "B" << "Third" << GradeTone::Amber;
    }

    void grades()
    {
        QFETCH(QJsonValue, settings);
        QFETCH(double, total);
        QFETCH(QString, display);
        QFETCH(QString, letter);
        QFETCH(QString, remark);
        QFETCH(GradeTone, tone);
        const GradeResult g = GradingScale::fromSettings(settings).gradeFor(total);
        QCOMPARE(g.displayGrade, display);
        QCOMPARE(g.waec, letter);
        QCOMPARE(g.remark, remark);
        QCOMPARE(g.tone, tone);
        // The free function gives the same answer.
        QCOMPARE(gradeForScore(total, gradeBandsFromSettings(settings)).waec, letter);
    }

    void unusableBandsAreLeftOut()
    {
        const QJsonArray list{QJsonObject{{"grade", "X"}, {"minScore", "high"}},
                              QJsonObject{{"grade", "Y"}},
                              QJsonObject{{"grade", "Z"}, {"minScore", 10}, {"remark", "Only"}}};
        // X has a minimum that is not a number and Y has none. Both are dropped instead of
        // counting as 0, where they would catch low totals.
        const QList<GradeBand> bands = gradeBandsFromSettings(QJsonObject{{"gradeBands", list}});
        QCOMPARE(bands.size(), 1);
        QCOMPARE(bands.first(), (GradeBand{"Z", 10, "Only"}));
        // 5 is under the minimum of 10 and still gets the band. Being last decides the tone before
        // being first does, so it is red and not green.
        QCOMPARE(GradingScale(bands).gradeFor(5).tone, GradeTone::Red); // one band is also the last
    }

    void toneNames()
    {
        QCOMPARE(toneName(GradeTone::Green), QStringLiteral("green"));
        QCOMPARE(toneName(GradeTone::Amber), QStringLiteral("amber"));
        QCOMPARE(toneName(GradeTone::Red), QStringLiteral("red"));
    }
};

// Grading needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(GradingTest)
#include "GradingTest.moc"
