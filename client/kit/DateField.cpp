#include "DateField.h"

#include <QCalendarWidget>

namespace korvex {

namespace {
const QDate kEmpty(1900, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral("yyyy-mm-dd"));
    setDate(kEmpty);
}

void DateField::setValue(const QDate &day)
{
    setDate(day.isValid() ? day : kEmpty);
}

void DateField::clearValue()
{
    setDate(kEmpty);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    // An empty field would open its calendar in 1900; open it on this month instead.
    if (isEmpty() && calendarWidget()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    QDateEdit::mousePressEvent(event);
}

} // namespace korvex
