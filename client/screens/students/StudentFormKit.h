#pragma once

#include <QJsonArray>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace korvex::studentformkit {

// The small bold label above a field.
QLabel *fieldLabel(const QString &text, QWidget *parent = nullptr);
// A full-width text input.
QLineEdit *textInput(const QString &placeholder = {}, QWidget *parent = nullptr);
// A field with its label above it, placed in a grid cell (spanning `span` columns).
void addField(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span = 1);
// A heading between groups of fields.
QLabel *sectionHeading(const QString &text, QWidget *parent = nullptr);

// "Male" / "Female" with "male" / "female" as their values.
QComboBox *genderChoice(QWidget *parent = nullptr);
// A placeholder entry (value empty) followed by one entry per arm: its label, with the arm's `_id`
// as the value. The chosen arm stays chosen when it is still among the arms.
void fillArmChoice(QComboBox *choice, const QString &placeholder, const QJsonArray &arms);
// Selects the entry whose value is `value`; the placeholder when none is.
void selectValue(QComboBox *choice, const QString &value);
QString selectedValue(const QComboBox *choice);

// Marks an input as holding something the form will not accept (the style sheet draws it red).
void setInvalid(QWidget *field, bool invalid);

} // namespace korvex::studentformkit
