#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace korvex::requiredfields {

// One field a form needs: its name as its label reads (without the star) and whether it is missing.
struct Field {
    QString name;
    QWidget *widget = nullptr;
    bool missing = false;
};

// "<name> is required."
QString missingText(const QString &name);

// The first missing field takes the focus; returns what is missing, empty when nothing is. A form
// that refuses to save says why, rather than ignoring the press.
QString check(std::initializer_list<Field> fields);

} // namespace korvex::requiredfields
