#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace korvex {

// The search box of a list's filter bar: a magnifier at the front, a clear button once something is typed.
QLineEdit *makeSearchField(const QString &objectName, const QString &placeholder, QWidget *parent);

} // namespace korvex
