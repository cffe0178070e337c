// Renders kit pieces on the offscreen platform into the directory given as the first argument:
// outside text holding markup shown as typed, and the two charts with hover.
#include "Screenshots.h"

#include "kit/Card.h"
#include "kit/Chart.h"
#include "kit/EmptyState.h"
#include "kit/ErrorBanner.h"
#include "kit/PageFrame.h"
#include "kit/PageHeader.h"
#include "kit/PlainText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace korvex;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the page without a parent, so the caller owns it. The pieces are made without one too,
// and get the page as parent when they are added to its layout.
QWidget *plainTextPage()
{
    const QString name = uR"(<b>x</b> Adaeze <img src="http://203.0.113.9/pixel.png"> Okafor)"_s;
    auto *page = new QWidget;
    page->setObjectName(u"workspace"_s);
    // Has the background drawn by the style, which a bare QWidget does not otherwise promise.
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto *header = new PageHeader(u"users"_s, name, u"Student profile · JSS 1 <i>Gold</i>"_s);
    header->setBadge(u"<u>Active</u>"_s);
    layout->addWidget(header);
    auto *banner = new ErrorBanner;
    banner->setMessage(u"Student <b>x</b> could not be saved: <a href=\"file:///etc\">details</a>"_s);
    layout->addWidget(banner);
    auto *card = new Card;
    QVBoxLayout *cardLayout = card->contentLayout();
    auto *caption = new QLabel(u"Guardian's note (as typed by the guardian)"_s);
    // Set before the label is first polished, because a style sheet rule that selects on a
    // property is not applied again when the property changes later.
    caption->setProperty("fieldLabel", true);
    cardLayout->addWidget(caption);
    // The line break is part of the sample: plain text keeps it, while rich text would fold it
    // into a space and join the two lines.
    auto *note = plainLabel(u"Please call me <script>alert(1)</script> after 4pm\n<b>Thank you</b>"_s);
    note->setWordWrap(true);
    cardLayout->addWidget(note);
    layout->addWidget(card);
    layout->addWidget(new EmptyState(u"No results for \"<b>x</b>\""_s, u"Try another name or <img src=x>."_s));
    // Takes the height left over, so the pieces above keep their natural height instead of being
    // spread down the page.
    layout->addStretch(1);
    return page;
}

// The page owns its charts. The two out pointers only let the caller hover over them, so they are
// valid no longer than the page, and both arguments must be non-null.
QWidget *chartsPage(BarChart **barsOut, DonutChart **donutOut)
{
    auto *page = new QWidget;
    page->setObjectName(u"workspace"_s);
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    const auto titled = [](const QString &title, QWidget *chart) {
        auto *card = new Card;
        QVBoxLayout *v = card->contentLayout();
        auto *t = new QLabel(title);
        t->setObjectName(u"modalTitle"_s);
        v->addWidget(t);
        // The stretch gives the chart the height that the title does not need.
        v->addWidget(chart, 1);
        return card;
    };
    auto *bars = new BarChart;
    bars->setValueSuffix(u"%"_s);
    // Only Friday, at index 4, fills the third field, and it is the bar that main() hovers over.
    bars->setData({{u"Mon"_s, 96, {}}, {u"Tue"_s, 92.5, {}}, {u"Wed"_s, 88, {}}, {u"Thu"_s, 94, {}},
                   {u"Fri"_s, 71, u"Friday: 71% present (inter-house sports)"_s}});
    auto *donut = new DonutChart;
    donut->setData({{u"A"_s, 48, {}}, {u"B"_s, 73, {}}, {u"C"_s, 61, {}}, {u"D"_s, 22, {}}, {u"F"_s, 9, {}}});
    // Set by hand to match the slices: 48 + 73 + 61 + 22 + 9 = 213. Changing a slice means
    // changing this text as well.
    donut->setCentreText(u"213"_s);
    auto *revenue = new BarChart;
    // The values lie far apart, from 310000 to 5120000, so the picture shows very short bars
    // beside very tall ones and large numbers on the axis.
    revenue->setData({{u"Sep"_s, 4250000, {}}, {u"Oct"_s, 1830000, {}}, {u"Nov"_s, 960000, {}},
                      {u"Dec"_s, 310000, {}}, {u"Jan"_s, 5120000, {}}, {u"Feb"_s, 2200000, {}},
                      {u"Mar"_s, 875000, {}}});
    // Gets no data at all, so that the picture shows the text for an empty chart.
    auto *empty = new DonutChart;
    empty->setEmptyText(u"No attendance recorded this term yet"_s);
    layout->addWidget(titled(u"Attendance this week"_s, bars), 0, 0);
    layout->addWidget(titled(u"Grade spread, JSS 2"_s, donut), 0, 1);
    layout->addWidget(titled(u"Fees received by month (₦)"_s, revenue), 1, 0);
    layout->addWidget(titled(u"Class distribution"_s, empty), 1, 1);
    *barsOut = bars;
    *donutOut = donut;
    return page;
}

void hover(QWidget *w, QPoint at)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack. The position is given both in the widget's own coordinates and on the screen.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing else here sets up the application object that widgets need, so this stays ahead of
    // the first widget.
    test::Screenshots shots(argc, argv);
    shots.settleMs = 200;
    bool ok = true;

    std::unique_ptr<QWidget> plain(plainTextPage());
    plain->resize(1024, 640);
    plain->show();
    // &= does not short-circuit, so a failed picture still lets the later ones be made, and the
    // exit code reports it at the end.
    ok &= shots.shoot(plain.get(), u"plain-text.png"_s);

    BarChart *bars = nullptr;
    DonutChart *donut = nullptr;
    std::unique_ptr<QWidget> charts(chartsPage(&bars, &donut));
    charts->resize(1024, 640);
    charts->show();
    // Lets the events of showing and laying out run first, since the hover points are worked out
    // from the charts' final geometry.
    QTest::qWait(100);
    hover(bars, bars->barRect(4).center().toPoint());
    hover(donut, QPoint(donut->width() - 40, donut->height() / 2));
    ok &= shots.shoot(charts.get(), u"charts.png"_s);

    // Many bars with long class names, and many slices, in a narrow space.
    auto dense = std::make_unique<QWidget>();
    dense->setObjectName(u"workspace"_s);
    dense->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(dense.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    auto *classes = new BarChart;
    QList<ChartDatum> arms;
    // Three year groups of six arms: i = 7 gives "JSS 2 Diamond" with 18 + 49 % 23 = 21. The 18
    // values are all different and stay between 18 and 40.
    for (int i = 0; i < 18; ++i)
        arms.append({u"JSS %1 %2"_s.arg(i / 6 + 1).arg(QStringList{u"Gold"_s, u"Diamond"_s, u"Emerald"_s, u"Ruby"_s,
                                                                   u"Sapphire"_s, u"Pearl"_s}[i % 6]),
                     double(18 + (i * 7) % 23), {}});
    classes->setData(arms);
    auto *left = new Card;
    left->addWidget(classes, 1);
    auto *slices = new DonutChart;
    QList<ChartDatum> sections;
    // The value grows with the length of the name, so a long label goes with a large slice:
    // "Nursery" gets 10 + 7 * 3 = 31.
    for (const QString &name : {u"Nursery"_s, u"Primary (lower, morning stream)"_s, u"Primary (upper)"_s,
                                u"Junior Secondary"_s, u"Senior Secondary Science"_s, u"Senior Secondary Arts"_s,
                                u"Senior Secondary Commercial"_s, u"Adult Evening Class"_s, u"Special Needs"_s})
        sections.append({name, double(10 + name.size() * 3), {}});
    slices->setData(sections);
    // A long text to try the room in the middle of the ring. It is not the sum of the slices,
    // which is 609.
    slices->setCentreText(u"1,284 students"_s);
    auto *right = new Card;
    right->addWidget(slices, 1);
    // Equal stretch shares out 1024 - 48 - 16 = 960 pixels, about 480 for each card.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    dense->resize(1024, 640);
    dense->show();
    ok &= shots.shoot(dense.get(), u"charts-dense.png"_s);
    return ok ? 0 : 1;
}
