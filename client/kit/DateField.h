#pragma once

#include <QDate>
#include <QLineEdit>

class QAction;
class QCalendarWidget;

namespace korvex {

// A date input that starts empty, as a required date of a form must be chosen on purpose rather than
// silently defaulting to today. The day can be typed ("2025-09-01", also "2025/9/1", "01/09/2025" or
// "20250901"; it is shown as year-month-day once the field is left) or picked from a calendar that
// opens on the chosen day, else on this month (the button at the right, Alt+Down or F4). Emptying the
// text empties the field.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    // No valid day is entered (nothing typed, or text that is not a date).
    bool isEmpty() const { return !value().isValid(); }
    // Something is typed that is not a day of the calendar ("2025-02-30").
    bool hasInvalidText() const;
    // The chosen day; invalid while empty.
    QDate value() const;
    void setValue(const QDate &day);
    void clearValue();

    // Reads a typed day in any of the accepted forms; invalid when it is none of them.
    static QDate parse(const QString &text);

    // The calendar, created on first use (tests look into it).
    QCalendarWidget *calendar();
    bool isCalendarOpen() const;

public Q_SLOTS:
    void openCalendar();

Q_SIGNALS:
    // The day changed (invalid when the field became empty or its text no longer reads as a day).
    void valueChanged(const QDate &day);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void normalise();
    void markInvalid();

    QAction *m_calendarAction = nullptr;
    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_last;
};

} // namespace korvex
