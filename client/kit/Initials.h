#pragma once

#include <QString>

namespace korvex::kit {

// The two capitals shown on a person's round tile: the first letter of the first name and of the last
// name ("Adewale Ogunleye" → "AO"). A name of one word gives its first two letters; no name gives "".
QString initials(const QString &firstName, const QString &lastName);
// The same from a full name whose words are the first, middle and last names.
QString initialsOfName(const QString &fullName);

} // namespace korvex::kit
