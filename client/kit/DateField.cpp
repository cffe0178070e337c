#include "DateField.h"

#include "kit/Icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kFormat = u"yyyy-MM-dd"_s;
}

DateField::DateField(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(u"yyyy-mm-dd"_s);
    setProperty("fullWidth", true);
    setInputMethodHints(Qt::ImhPreferNumbers);
    // Digits and the usual separators only, no longer than a written date.
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9./-]{0,10}"_s), this));
    m_calendarAction = addAction(icon(u"calendar"_s), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(u"Choose a date"_s);
    connect(m_calendarAction, &QAction::triggered, this, &DateField::openCalendar);
    connect(this, &QLineEdit::textChanged, this, [this] {
        markInvalid();
        const QDate now = value();
        if (now != m_last) {
            m_last = now;
            Q_EMIT valueChanged(now);
        }
    });
    connect(this, &QLineEdit::editingFinished, this, &DateField::normalise);
}

QDate DateField::parse(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression yearFirst(u"^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"_s);
    static const QRegularExpression dayFirst(u"^(\\d{1,2})[-/.](\\d{1,2})[-/.](\\d{4})$"_s);
    static const QRegularExpression packed(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    if (auto m = yearFirst.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (auto m = packed.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Day first, as dates are written in this country (01/09/2025 is the first of September).
    if (auto m = dayFirst.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return {};
}

QDate DateField::value() const
{
    return parse(text());
}

bool DateField::hasInvalidText() const
{
    return !text().trimmed().isEmpty() && !value().isValid();
}

void DateField::setValue(const QDate &day)
{
    setText(day.isValid() ? day.toString(kFormat) : QString());
}

void DateField::clearValue()
{
    clear();
}

void DateField::normalise()
{
    const QDate day = value();
    if (day.isValid() && text() != day.toString(kFormat))
        setValue(day);
}

void DateField::markInvalid()
{
    const bool invalid = hasInvalidText() && !hasFocus();
    if (property("invalid").toBool() == invalid)
        return;
    setProperty("invalid", invalid);
    style()->unpolish(this);
    style()->polish(this);
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    normalise();
    markInvalid();
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QCalendarWidget *DateField::calendar()
{
    if (!m_calendar) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(u"dateFieldPopup"_s);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(u"dateFieldCalendar"_s);
        m_calendar->setGridVisible(false);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(m_calendar);
        auto pick = [this](QDate day) {
            setValue(day);
            m_popup->hide();
            setFocus(Qt::PopupFocusReason);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
    }
    return m_calendar;
}

bool DateField::isCalendarOpen() const
{
    return m_popup && m_popup->isVisible();
}

void DateField::openCalendar()
{
    QCalendarWidget *cal = calendar();
    // On the chosen day, else on today: never on a far-off minimum date.
    const QDate day = value().isValid() ? value() : QDate::currentDate();
    cal->setSelectedDate(day);
    cal->setCurrentPage(day.year(), day.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    cal->setFocus(Qt::PopupFocusReason);
}

} // namespace korvex
