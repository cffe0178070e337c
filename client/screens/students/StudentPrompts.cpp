/*
 * Fills both prompts with modal message boxes that block until the user answers.
 */
#include "StudentPrompts.h"

#include <QMessageBox>

namespace korvex {

StudentPrompts StudentPrompts::platform()
{
    StudentPrompts p;
    p.alert = [](QWidget *parent, const QString &text) { QMessageBox::information(parent, QString(), text); };
    p.confirm = [](QWidget *parent, const QString &question) {
        // Cancel is the default button, so Escape or a bare Enter counts as no.
        return QMessageBox::question(parent, QString(), question, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };
    return p;
}

} // namespace korvex
