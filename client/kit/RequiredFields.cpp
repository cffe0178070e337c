/*
 * Finds the first missing field of a form, in the order given, and words the message for it.
 */
#include "RequiredFields.h"

#include <QWidget>

namespace korvex::requiredfields {

using namespace Qt::Literals::StringLiterals;

QString missingText(const QString &name)
{
    return u"%1 is required."_s.arg(name);
}

QString check(std::initializer_list<Field> fields)
{
    for (const Field &f : fields) {
        if (!f.missing)
            continue;
        // A field without a widget is still reported; only the focus stays where it was.
        if (f.widget)
            f.widget->setFocus(Qt::OtherFocusReason);
        return missingText(f.name);
    }
    return {};
}

} // namespace korvex::requiredfields
