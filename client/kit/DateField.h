#pragma once

#include <QDate>
#include <QDateEdit>

namespace korvex {

// A date input that starts empty, as a required date of a form must be chosen on purpose rather
// than silently defaulting to today.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    bool isEmpty() const { return date() == minimumDate(); }
    // The chosen day; invalid while empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }
    void setValue(const QDate &day);
    void clearValue();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace korvex
