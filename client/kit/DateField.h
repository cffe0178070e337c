#pragma once

#include <QDate>
#include <QDateEdit>

class QCalendarWidget;

namespace korvex {

// A date input that starts empty, as a required date of a form must be chosen on purpose rather
// than silently defaulting to today. An empty field takes typing straight away (year, month and day,
// "2025-09-01"); its calendar (the arrow, Alt+Down or F4) opens on the chosen day, else on this
// month; selecting the whole text and deleting it empties the field again.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    // The chosen day; invalid while empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }
    void setValue(const QDate &day);
    void clearValue();

    // The calendar popup (created on first use) and whether it is showing.
    QCalendarWidget *calendar();
    bool isCalendarOpen() const;

public Q_SLOTS:
    void openCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Tab moves to the next field of the form, never to the month or the day inside this one (the
    // arrow keys and typing move between those), so what is typed after Tab lands where it shows.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showTodayIfEmpty();

    bool m_justAdvanced = false; // the last digit completed a section and moved to the next
};

} // namespace korvex
