/*
 * Builds a line edit ready for a filter bar and leaves connecting its signals to the caller.
 */
#include "SearchField.h"

#include "Icons.h"

#include <QLineEdit>

namespace korvex {

QLineEdit *makeSearchField(const QString &objectName, const QString &placeholder, QWidget *parent)
{
    // The parent deletes the field; with a null parent that falls to the caller.
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->addAction(icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    field->setClearButtonEnabled(true);
    return field;
}

} // namespace korvex
