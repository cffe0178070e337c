#include "DateField.h"

#include "InputGuard.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace korvex {

namespace {
const QDate kEmpty(1900, 1, 1);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    // Every screen with a date field gets the wheel rule, whichever program shows it.
    InputGuard::ensureInstalled();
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

QCalendarWidget *DateField::calendar()
{
    if (!calendarWidget())
        setCalendarWidget(new QCalendarWidget(this));
    return calendarWidget();
}

bool DateField::isCalendarOpen() const
{
    const QCalendarWidget *cal = calendarWidget();
    return cal && cal->window()->isVisible();
}

void DateField::openCalendar()
{
    // The popup belongs to the date edit and opens from a press on its arrow: press it.
    setFocus(Qt::OtherFocusReason);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.isValid() ? QPointF(arrow.center()) : QPointF(width() - 4, height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    mouseReleaseEvent(&release);
}

void DateField::showTodayIfEmpty()
{
    // The popup opens on the field's date; an empty field would show January 1900.
    if (isEmpty() && calendarWidget()) {
        const QDate today = QDate::currentDate();
        // Only the page: choosing a day here would fill the field before the user picks one.
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const bool opensCalendar =
        event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (opensCalendar) {
        openCalendar();
        event->accept();
        return;
    }
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    const bool separator = typed == u"-" || typed == u"/" || typed == u".";
    if (separator && m_justAdvanced) {
        // A full section already moved on to the next one; the separator typed after it is no
        // second step ("2036-07-23" typed as written).
        m_justAdvanced = false;
        event->accept();
        return;
    }
    m_justAdvanced = false;
    if (digit) {
        if (isEmpty()) {
            // The empty field shows a placeholder with no sections to type into: start from today's
            // date with the year selected, so the digits typed replace it section by section.
            setDate(QDate::currentDate());
            setCurrentSection(QDateTimeEdit::YearSection);
            setSelectedSection(QDateTimeEdit::YearSection);
        }
        const Section before = currentSection();
        QDateEdit::keyPressEvent(event);
        m_justAdvanced = currentSection() != before;
        return;
    }
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (erases && !isEmpty() && lineEdit()->selectedText() == lineEdit()->text()) {
        clearValue();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DateField::focusNextPrevChild(bool next)
{
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    QDateEdit::mousePressEvent(event);
    showTodayIfEmpty();
}

} // namespace korvex
