/*
 * Shortens a person's name to capitals for display; the full-name form splits the words and leaves
 * the cutting to the two-part form.
 */
#include "Initials.h"

#include <QStringList>

namespace korvex::kit {

QString initials(const QString &firstName, const QString &lastName)
{
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    if (first.isEmpty() || last.isEmpty())
        return (first.isEmpty() ? last : first).left(2).toUpper();
    return (first.left(1) + last.left(1)).toUpper();
}

QString initialsOfName(const QString &fullName)
{
    const QStringList words = fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // Middle names are skipped: of three words, the first and third give the letters.
    return words.size() == 1 ? initials(words.front(), {}) : initials(words.front(), words.back());
}

} // namespace korvex::kit
