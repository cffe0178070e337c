#pragma once

#include <QList>
#include <QString>

namespace korvex::sandbox {

// The demo school's sign-in accounts; all share the --demo-password. The e-mail addresses are fixed so
// that tests and the demo can name them.
struct DemoAccount {
    QString email;
    QString staffType;
    QString title;
    QString firstName;
    QString otherName;
    QString surname;
    QString gender;
    bool mustChangePassword = false;
    bool branchSchool = false; // signs in to the second campus, whose login answer carries no noOfCa
};

const QList<DemoAccount> &demoAccounts();

} // namespace korvex::sandbox
