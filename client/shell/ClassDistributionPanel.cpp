/*
 * Shows class sizes as labelled bars under a fixed header. The constructor builds the header, an
 * empty row layout and the no-data message; setDistribution() then replaces the rows from the JSON
 * array and shows the message only when there are none. Each row exists twice, as a widget and as
 * a Row record holding the same texts and share, which rows() returns.
 */
#include "ClassDistributionPanel.h"

#include "data/Json.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

ClassDistributionPanel::ClassDistributionPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(u"distributionPanel"_s);
    setProperty("card", true);
    setAttribute(Qt::WA_StyledBackground);

    auto *title = new QLabel(u"Student Distribution By Class"_s, this);
    title->setObjectName(u"panelTitle"_s);
    auto *subtitle = new QLabel(u"Enrollment counts per class & stream"_s, this);
    subtitle->setObjectName(u"panelSubtitle"_s);
    auto *link = new QPushButton(u"View Classes →"_s, this);
    link->setObjectName(u"linkButton"_s);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    connect(link, &QPushButton::clicked, this, &ClassDistributionPanel::viewClassesRequested);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(link, 0, Qt::AlignTop);

    // Nothing hides this message until setDistribution() brings rows, so a panel without data
    // shows it from the start.
    m_empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 24, 0, 24);
    auto *emptyTitle = new QLabel(u"No class distribution data available."_s, m_empty);
    emptyTitle->setObjectName(u"emptyTitle"_s);
    auto *emptyText = new QLabel(u"Data will appear after initial synchronization with server."_s, m_empty);
    emptyText->setObjectName(u"emptyText"_s);
    for (QLabel *l : {emptyTitle, emptyText}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        emptyLayout->addWidget(l);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    layout->addLayout(header);
    m_list = new QVBoxLayout;
    m_list->setSpacing(12);
    layout->addLayout(m_list);
    layout->addWidget(m_empty);
    // The stretch takes the spare height, so a few rows stay at the top instead of spreading out.
    layout->addStretch(1);
}

// 45 of 180 students give 25 percent. A total that is zero, negative, NaN or infinite becomes 1,
// so 3 students then give 300, capped at 100, while 0 students still give 0. The finite test comes
// before the clamp because std::clamp would let a NaN through.
double ClassDistributionPanel::share(double students, double total)
{
    const double divisor = (total > 0 && std::isfinite(total)) ? total : 1.0;
    const double percent = students / divisor * 100.0;
    return std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
}

void ClassDistributionPanel::setDistribution(const QJsonArray &classDistribution, double totalStudents)
{
    // Deleting a row widget takes its labels and bar with it and drops it from the layout. The
    // list is cleared right after, since its pointers are then dangling.
    for (QWidget *w : std::as_const(m_rowWidgets))
        delete w;
    m_rowWidgets.clear();
    m_rows.clear();
    for (qsizetype i = 0; i < classDistribution.size() && i < kShown; ++i) {
        const QJsonObject entry = classDistribution.at(i).toObject();
        const double students = json::toNumber(entry.value(u"totalStudents"_s));
        // A count that is no finite number is shown as 0 students with an empty bar.
        const double count = std::isfinite(students) ? students : 0.0;
        Row row{json::toText(entry.value(u"classCode"_s)),
                QLocale().toString(qlonglong(std::llround(count))) + u" students"_s, share(count, totalStudents)};
        // A code that json::present rejects leaves the label blank, whatever text the conversion
        // made of it.
        if (!json::present(entry.value(u"classCode"_s)))
            row.classCode.clear();

        auto *widget = new QWidget(this);
        widget->setObjectName(u"distributionRow"_s);
        auto *v = new QVBoxLayout(widget);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        auto *line = new QHBoxLayout;
        auto *code = new QLabel(widget);
        code->setTextFormat(Qt::PlainText); // the class code is the school's own text
        code->setText(row.classCode);
        code->setObjectName(u"distributionCode"_s);
        auto *countLabel = new QLabel(row.students, widget);
        countLabel->setObjectName(u"distributionCount"_s);
        line->addWidget(code, 1);
        line->addWidget(countLabel);
        auto *bar = new QProgressBar(widget);
        bar->setObjectName(u"distributionBar"_s);
        bar->setRange(0, kBarScale);
        // On the scale of 1000, a share of 33.33 percent becomes 333.
        bar->setValue(int(std::lround(row.percent * kBarScale / 100.0)));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        v->addLayout(line);
        v->addWidget(bar);
        m_list->addWidget(widget);
        m_rowWidgets.append(widget);
        m_rows.append(row);
    }
    m_empty->setVisible(m_rows.isEmpty());
}

} // namespace korvex
