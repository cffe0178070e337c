/*
 * Holds the fixed table of demo sign-in accounts, built once on the first call and handed out by
 * reference. DemoSeed walks it in order to create staff records.
 */
#include "DemoAccounts.h"

namespace korvex::sandbox {

const QList<DemoAccount> &demoAccounts()
{
    // Order matters: DemoSeed numbers staff by position, so an entry inserted in the middle shifts
    // the later staff numbers. The last two fields default to false; the branch entry spells out
    // the first to reach the second.
    static const QList<DemoAccount> accounts = {
        {"director@sunriseheights.example", "director", "Chief", "Adewale", "Olufemi", "Ogunleye", "male"},
        {"principal@sunriseheights.example", "principal", "Mrs.", "Ngozi", "Adaeze", "Okafor", "female"},
        {"headmaster@sunriseheights.example", "head-master", "Mr.", "Ibrahim", "Sani", "Musa", "male"},
        {"headmistress@sunriseheights.example", "head-mistress", "Mrs.", "Funmilayo", "Bukola", "Adeyemi", "female"},
        {"admin@sunriseheights.example", "admin-officer", "Mr.", "Chinedu", "Kelechi", "Eze", "male"},
        {"exams@sunriseheights.example", "exam-officer", "Mrs.", "Aisha", "Hauwa", "Bello", "female"},
        {"finance@sunriseheights.example", "finance-officer", "Mr.", "Babatunde", "Kayode", "Bakare", "male"},
        {"teacher@sunriseheights.example", "teacher", "Mr.", "Emeka", "Chukwuma", "Nwosu", "male"},
        {"nonacademic@sunriseheights.example", "non-academic", "Mr.", "Yakubu", "", "Abubakar", "male"},
        {"newteacher@sunriseheights.example", "teacher", "Miss", "Blessing", "Ifeoma", "Udo", "female", true},
        {"lekki.director@sunriseheights.example", "director", "Dr.", "Oluwaseun", "", "Adebanjo", "female", false,
         true},
    };
    return accounts;
}

} // namespace korvex::sandbox
