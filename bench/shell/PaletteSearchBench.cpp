// A keystroke in the command palette to its results on screen, over the device's copy of a school of
// 5,000 students and 200 staff (the offline cache as the sync leaves it: the lists in pages), through
// the real palette in a real window. Prints the median, minimum and maximum per typed search and the
// median's ratio to one frame (16 ms); asserts nothing. Run on X or offscreen:
//   build/dev/bench/shell/korvex-palette-search-bench
#include "assets.h"
#include "data/OfflineCache.h"
#include "shell/CommandPalette.h"
#include "shell/TabStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fills a cache held in memory with student pages and one staff list, hands it to a palette inside
// a shown window, and types each search into the palette's field one character at a time. The
// palette is opened through the TabStore it shares with main, and that opening is timed apart from
// the keys. Each key is timed until the window is repainted, and the times of all characters and
// rounds of one search go into one list.
constexpr int kStudents = 5000;
constexpr int kStaff = 200;
constexpr int kPage = 500;
constexpr int kRounds = 5;

const QStringList kFirst = {u"Adaeze"_s,    u"Chinedu"_s,  u"Emeka"_s,  u"Funmilayo"_s, u"Ibrahim"_s,  u"Ngozi"_s,
                            u"Oluwaseun"_s, u"Tobiloba"_s, u"Yakubu"_s, u"Zainab"_s,    u"Blessing"_s, u"Kelechi"_s};
const QStringList kLast = {u"Okafor"_s,   u"Adeyemi"_s, u"Bello"_s,    u"Nwosu"_s, u"Musa"_s,     u"Eze"_s,
                           u"Ogunleye"_s, u"Bakare"_s,  u"Abubakar"_s, u"Udo"_s,   u"Adebanjo"_s, u"Okonkwo"_s};

// Works on a copy, so the caller's list keeps its order; the 35 samples of a seven-letter search
// give the one at index 17.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QJsonObject student(int i)
{
    // The names step at different rates (each student, each 7th, each 3rd), so they do not move in
    // step. Student 10 becomes Blessing Chinedu Nwosu, SHA/2021/0010, in JSS2 C, with the phone
    // 08031079190. The factor 7919 spreads the phone numbers; for 5000 students the product stays
    // below the modulus, so no two are alike and each keeps 11 digits.
    return {{u"_id"_s, u"st%1"_s.arg(i, 6, 10, QLatin1Char('0'))},
            {u"firstName"_s, kFirst[i % kFirst.size()]},
            {u"middleName"_s, kFirst[(i / 7) % kFirst.size()]},
            {u"lastName"_s, kLast[(i / 3) % kLast.size()]},
            {u"registrationNumber"_s, u"SHA/20%1/%2"_s.arg(18 + i % 7).arg(i, 4, 10, QLatin1Char('0'))},
            {u"class"_s, QJsonObject{{u"_id"_s, u"c%1"_s.arg(i % 40)},
                                     {u"code"_s, u"JSS%1"_s.arg(1 + i % 3)},
                                     {u"subclass"_s, QString(QChar(u'A' + i % 4))}}},
            {u"nextOfKin"_s, QJsonObject{{u"fullName"_s, kFirst[(i + 3) % kFirst.size()]},
                                         {u"phoneNumber"_s, u"080%1"_s.arg(31000000 + i * 7919 % 68999999)}}}};
}

void fill(OfflineCache &cache)
{
    for (int page = 0; page * kPage < kStudents; ++page) {
        QJsonArray items;
        // qMin cuts the last page short when the total is not a multiple of the page size; 5000 by
        // 500 gives ten full pages.
        for (int i = page * kPage; i < qMin(kStudents, (page + 1) * kPage); ++i)
            items.append(student(i));
        // Page numbers in the key count from 1 and the first page leaves the number out: the first
        // 500 students are stored under the limit alone, the next 500 under the limit and page 2.
        // The parameters are part of the key, so the pages do not overwrite each other.
        OrderedRecord params{{u"limit"_s, kPage}};
        if (page > 0)
            params.append({u"page"_s, page + 1});
        cache.put(OfflineCache::keyFor(u"/student"_s, params),
                  QJsonObject{{u"students"_s, items}, {u"total"_s, kStudents}}, u"/student"_s);
    }
    QJsonArray staff;
    for (int i = 0; i < kStaff; ++i)
        staff.append(QJsonObject{{u"_id"_s, u"sf%1"_s.arg(i)},
                                 {u"firstName"_s, kFirst[(i + 5) % kFirst.size()]},
                                 {u"surname"_s, kLast[(i + 2) % kLast.size()]},
                                 {u"email"_s, u"staff%1@sunriseheights.example"_s.arg(i)},
                                 {u"staffType"_s, u"teacher"_s}});
    // The limit of 300 is above the 200 staff, so the whole list fits in this single entry.
    cache.put(OfflineCache::keyFor(u"/staff"_s, {{u"limit"_s, 300}}), QJsonObject{{u"staffMembers"_s, staff}},
              u"/staff"_s);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    assets::loadFonts();
    app.setStyleSheet(assets::styleSheet());
    OfflineCache cache(nullptr, QString()); // memory only: the copy as it is held once read
    // Done before the palette is given the cache, so it has the whole school there from the start.
    fill(cache);

    TabStore tabs(nullptr);
    // Declared after the cache and the tabs, so it is destroyed first and takes its child palette
    // with it while both still exist.
    QWidget window;
    window.resize(1280, 840);
    auto *palette = new CommandPalette(&tabs, nullptr, &window);
    palette->setSearchSource(&cache);
    window.show();
    // A window that is not exposed may not be painted, and the times would then leave out the
    // drawing, so the run stops here.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    QElapsedTimer opening;
    opening.start();
    // Opening goes through the store and not through the palette itself; the events are run before
    // the clock is read, so work posted by the change is counted.
    tabs.setCommandPaletteOpen(true);
    QCoreApplication::processEvents();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    QLineEdit *field = palette->searchField();

    std::printf("palette search over %d students and %d staff from the device's copy (%lld records indexed); "
                "opening %.2f ms\n",
                kStudents, kStaff, qlonglong(palette->search().size()), openMs);
    std::printf("  %-28s %12s %10s %10s %8s\n", "typed", "median (ms)", "min (ms)", "max (ms)", "/16 ms");
    // Each text aims at another field of the records. The phone is only a prefix, which students 0
    // to 126 share, so it keeps many matches, while the e-mail start fits one staff member.
    const QList<std::pair<const char *, QString>> searches = {{"a surname", u"Adeyemi"_s},
                                                              {"a registration number", u"SHA/2021/0457"_s},
                                                              {"a guardian phone", u"08031"_s},
                                                              {"an e-mail", u"staff17@"_s}};
    for (const auto &[what, text] : searches) {
        QList<double> keys;
        for (int round = 0; round < kRounds; ++round) {
            // Each round begins from an empty field, and the cost of clearing it stays out of the
            // samples.
            field->clear();
            QCoreApplication::processEvents();
            for (const QChar c : text) {
                QElapsedTimer clock;
                clock.start();
                // Sent one character at a time so that each gets its own time: the median is the
                // cost of a key, not of the whole text.
                QTest::keyClicks(field, QString(c));
                QCoreApplication::processEvents();
                window.repaint();
                keys.append(double(clock.nsecsElapsed()) / 1e6);
            }
        }
        // Reading the minimum and maximum needs at least one sample, which holds as long as
        // kRounds is above 0 and no search text is empty.
        const double m = median(keys);
        std::printf("  %-28s %12.2f %10.2f %10.2f %8.2f\n", what, m, *std::min_element(keys.cbegin(), keys.cend()),
                    *std::max_element(keys.cbegin(), keys.cend()), m / 16.0);
    }
    return 0;
}
