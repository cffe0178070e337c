#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace korvex {

// The alerts and yes/no questions of the student screens. The defaults are the platform's message
// boxes; tests put recorders in their place.
struct StudentPrompts {
    std::function<void(QWidget *parent, const QString &text)> alert;
    std::function<bool(QWidget *parent, const QString &question)> confirm;

    static StudentPrompts platform();
};

} // namespace korvex
