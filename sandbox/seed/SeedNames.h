/*
 * Fixed word lists from which the student seeding picks names, guardians' relationships and
 * addresses. They hold no logic: makeStudent draws one entry at a time with the seed's random
 * generator and joins the picks into a record. Being inline constants, they are one shared object
 * each, however many source files include the header.
 */
#pragma once

#include <QList>
#include <QString>

namespace korvex::sandbox::names {

// Given names and surnames from across Nigeria's peoples, for the demo school's roll.
inline const QList<QString> kMale = {
    "Adebayo",  "Chukwuemeka", "Ibrahim",   "Oluwaseun", "Emeka",  "Tunde",   "Musa",     "Obinna",
    "Babajide", "Chinedu",     "Abdullahi", "Olumide",   "Ikenna", "Segun",   "Usman",    "Kelechi",
    "Ayodele",  "Nnamdi",      "Yusuf",     "Damilola",  "Chidi",  "Femi",    "Aliyu",    "Ifeanyi",
    "Kayode",   "Uche",        "Sani",      "Tobiloba",  "Ebuka",  "Ademola", "Suleiman", "Chibuzor",
    "Olamide",  "Efosa",       "Osagie",    "Tamuno",    "Ekene",  "Gbenga",  "Habib",    "Somto"};
// Serves first names, middle names and guardians alike, as kMale does, so one student can draw the
// same entry twice; makeStudent then drops the middle name.
inline const QList<QString> kFemale = {
    "Adaeze", "Funmilayo", "Aisha",    "Chiamaka", "Ngozi",   "Folake",  "Zainab",   "Nneka",    "Temitope", "Amina",
    "Ifeoma", "Bukola",    "Hauwa",    "Chioma",   "Yetunde", "Fatima",  "Obioma",   "Titilayo", "Halima",   "Oluchi",
    "Kemi",   "Blessing",  "Maryam",   "Ebere",    "Omolara", "Khadija", "Chinyere", "Abimbola", "Ese",      "Osaretin",
    "Tamara", "Adanna",    "Morenike", "Hadiza",   "Uju",     "Ronke",   "Ifunanya", "Jumoke",   "Safiya",   "Ebiere"};
// Some entries, such as Musa and Yusuf, are in kMale too, so a first name and surname can match.
inline const QList<QString> kSurnames = {
    "Okafor",  "Adeyemi",   "Bello",    "Nwosu",  "Ogunleye", "Eze",     "Abubakar",  "Okonkwo",  "Balogun",
    "Ibrahim", "Adeleke",   "Obi",      "Musa",   "Olaniyan", "Chukwu",  "Danjuma",   "Ogbonna",  "Afolabi",
    "Yusuf",   "Nwachukwu", "Ajayi",    "Okeke",  "Lawal",    "Anyanwu", "Oyelaran",  "Suleiman", "Igwe",
    "Bakare",  "Umeh",      "Ogundipe", "Edeh",   "Mohammed", "Adewale", "Onyeka",    "Osagie",   "Fashola",
    "Nnadi",   "Aminu",     "Olatunji", "Iwu",    "Ekpo",     "Akpan",   "Ikwuemesi", "Oyebanji", "Garba",
    "Ezeh",    "Adebisi",   "Okoro",    "Sanusi", "Uzor"};
inline const QList<QString> kRelationships = {"Father", "Mother", "Guardian", "Uncle", "Aunt"};
// makeStudent writes the state as Lagos whatever it picks here, so a new entry has to be a place
// in that state.
inline const QList<QString> kCities = {"Ikeja", "Surulere", "Yaba", "Ogba", "Maryland", "Gbagada", "Ojodu", "Magodo"};
inline const QList<QString> kStreets = {
    "Allen Avenue",        "Opebi Road",       "Toyin Street",       "Adeniyi Jones Avenue", "Awolowo Way",
    "Obafemi Awolowo Way", "Oba Akran Avenue", "Kudirat Abiola Way", "Isaac John Street",    "Bode Thomas Street"};

} // namespace korvex::sandbox::names
