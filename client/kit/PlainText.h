#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace korvex {

// The one way to put outside text (names, service messages, notices, replies) into a label: the label
// is switched to plain text first, so "<b>" or "<img src=…>" inside a name shows as those characters
// instead of being rendered.
void setPlainText(QLabel *label, const QString &text);
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);

// For the few labels that must mix their own rich formatting with outside text: the text HTML-escaped,
// with line breaks kept as <br>.
QString escapeForRichText(const QString &text);

} // namespace korvex
