/*
 * Draws a week of periods as one card for each day in timetable::kDays and reports clicks on the
 * rows' remove buttons. The widget holds no copy of the periods: setPeriods clears the cards and
 * builds them again from the array it is given. A row's button carries the index of its period in
 * that whole array, so the owner can apply the emitted number directly to its own list. The grid
 * does not take the row out itself; the owner has to change its list and call setPeriods again.
 */
#include "TimetableGrid.h"

#include "TimetableRecords.h"

#include "kit/Card.h"
#include "kit/CardGrid.h"
#include "kit/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

TimetableGrid::TimetableGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"timetableGrid"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CardGrid(int(timetable::kDays.size()), this);
    layout->addWidget(m_grid);
}

void TimetableGrid::setPeriods(const QJsonArray &periods)
{
    m_grid->clear();
    for (const QString &day : timetable::kDays)
        m_grid->addCard(dayCard(day, periods));
}

QWidget *TimetableGrid::dayCard(const QString &day, const QJsonArray &periods)
{
    const QList<timetable::DayPeriod> list = timetable::periodsOf(periods, day);
    // Clashes are worked out over the whole list, because the positions compared below are indexes
    // into it. Two Tuesday periods at 4 and 7 are matched as 4 and 7, whatever their rows on the
    // card.
    const QList<int> clashes = timetable::clashingPositions(periods);
    auto *card = new Card;
    card->setObjectName(u"timetableDay"_s + day);
    card->contentLayout()->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *name = new QLabel(day);
    name->setProperty("cardTitle", true);
    auto *count = new QLabel(u"%1 Periods"_s.arg(list.size()));
    count->setObjectName(u"timetableDayCount"_s);
    count->setProperty("muted", true);
    head->addWidget(name, 1);
    head->addWidget(count);
    card->contentLayout()->addLayout(head);
    if (list.isEmpty()) {
        auto *none = new QLabel(u"No periods allocated for %1"_s.arg(day));
        none->setObjectName(u"timetableDayEmpty"_s);
        none->setProperty("muted", true);
        none->setWordWrap(true);
        card->addWidget(none);
    }
    for (const timetable::DayPeriod &p : list) {
        auto *row = new QFrame;
        row->setObjectName(u"timetablePeriod"_s);
        row->setProperty("periodRow", true);
        // A period over another one, or ending before it starts, is marked until it is removed.
        if (clashes.contains(p.position)) {
            row->setProperty("clash", true);
            row->setToolTip(u"Overlaps another period of this day, or ends before it starts"_s);
        }
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 6, 4, 6);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *subject = new QLabel;
        subject->setTextFormat(Qt::PlainText); // a subject's name is the school's own text
        subject->setText(p.subjectName);
        subject->setWordWrap(true);
        subject->setObjectName(u"timetablePeriodSubject"_s);
        auto *times = new QLabel(p.startTime + u" - "_s + p.endTime);
        times->setTextFormat(Qt::PlainText);
        times->setObjectName(u"timetablePeriodTimes"_s);
        times->setProperty("muted", true);
        text->addWidget(subject);
        text->addWidget(times);
        rowLayout->addLayout(text, 1);
        // Read while the card is being built, so setReadOnly has to come before setPeriods to
        // affect its rows.
        if (!m_readOnly) {
            auto *remove = new QToolButton;
            remove->setObjectName(u"timetableRemove"_s);
            remove->setIcon(icon(u"x"_s));
            remove->setAutoRaise(true);
            remove->setToolTip(u"Remove slot"_s);
            remove->setAccessibleName(u"Remove slot"_s);
            remove->setProperty("position", p.position);
            // The lambda needs the number itself: p refers into a local list that is gone by the
            // time of a click.
            const int position = p.position;
            connect(remove, &QToolButton::clicked, this, [this, position] { Q_EMIT removeRequested(position); });
            rowLayout->addWidget(remove, 0, Qt::AlignTop);
        }
        card->addWidget(row);
    }
    card->contentLayout()->addStretch();
    return card;
}

} // namespace korvex
