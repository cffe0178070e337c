/*
 * Makes and fills the widgets the student forms are built from, and reads and sets the values of
 * their choices. Each choice entry carries its value as item data beside the shown text, and
 * selectValue, selectedValue and fillArmChoice work on that data alone.
 */
#include "StudentFormKit.h"

#include "screens/academic-common/StudentFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace korvex::studentformkit {

using namespace Qt::Literals::StringLiterals;

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from detecting markup in a label and rendering it.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("fieldLabel", true);
    return label;
}

QLineEdit *textInput(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setProperty("fullWidth", true);
    return edit;
}

void addField(QGridLayout *grid, int row, int column, const QString &label, QWidget *field, int span)
{
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // No buddy: a buddy would turn the "&" of "Class & Arm *" into a shortcut mark.
    layout->addWidget(fieldLabel(label, cell));
    // Without a buddy, assistive tools have no link from label to input, so the input carries the
    // label's text itself.
    field->setAccessibleName(label);
    layout->addWidget(field);
    grid->addWidget(cell, row, column, 1, span);
}

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(u"studentFormHeading"_s);
    return label;
}

QComboBox *genderChoice(QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->addItem(u"Male"_s, u"male"_s);
    choice->addItem(u"Female"_s, u"female"_s);
    return choice;
}

void fillArmChoice(QComboBox *choice, const QString &placeholder, const QJsonArray &arms)
{
    // Read before clear(), which drops the entries and the selection with them.
    const QString kept = selectedValue(choice);
    choice->clear();
    choice->addItem(placeholder, QString());
    for (const QJsonValue &v : arms) {
        const QJsonObject arm = v.toObject();
        choice->addItem(studentfields::armLabel(arm), studentfields::text(arm, u"_id"_s));
    }
    selectValue(choice, kept);
}

// An empty value goes straight to entry 0, as does one that is not found. In an arm choice that is
// the placeholder; in a gender choice it is "Male".
void selectValue(QComboBox *choice, const QString &value)
{
    const int at = value.isEmpty() ? -1 : choice->findData(value);
    choice->setCurrentIndex(at < 0 ? 0 : at);
}

QString selectedValue(const QComboBox *choice)
{
    return choice->currentData().toString();
}

void setInvalid(QWidget *field, bool invalid)
{
    // A property never set reads as false, so marking a fresh field valid costs nothing.
    if (field->property("invalid").toBool() == invalid)
        return;
    field->setProperty("invalid", invalid);
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; unpolishing and
    // polishing again makes the new mark visible.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace korvex::studentformkit
