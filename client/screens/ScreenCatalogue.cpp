/*
 * Builds the workspace's screen registry in one place. Each screen class fills in its own part
 * through a static registerIn, all of them writing to the same local registry, which then goes to
 * the caller by value. Adding a screen takes both its header and a call in screenCatalogue(); the
 * include alone registers nothing.
 */
#include "ScreenCatalogue.h"

#include "screens/academic-setup/AcademicSetupScreen.h"
#include "screens/activity/ActivityLogScreen.h"
#include "screens/admissions/AdmissionsScreen.h"
#include "screens/attendance/AttendanceScreen.h"
#include "screens/branches/BranchesScreen.h"
#include "screens/calendar/CalendarScreen.h"
#include "screens/classes/ClassesScreen.h"
#include "screens/complaints/ComplaintsScreen.h"
#include "screens/expenses/ExpensesScreen.h"
#include "screens/fees/FeesScreen.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/results/ResultsScreen.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/staff/StaffScreen.h"
#include "screens/students/StudentsScreen.h"
#include "screens/subjects/SubjectsScreen.h"
#include "screens/subscription/SubscriptionScreen.h"
#include "screens/timetable/TimetableScreen.h"

namespace korvex {

ScreenRegistry screenCatalogue()
{
    // Passed by reference to the calls below in turn, so each screen adds to what the ones before
    // it left. Nothing is kept between calls of screenCatalogue(): each call starts from a new
    // registry.
    ScreenRegistry registry;
    StudentsScreen::registerIn(registry);
    ClassesScreen::registerIn(registry);
    AcademicSetupScreen::registerIn(registry);
    ResultsScreen::registerIn(registry);
    SubjectsScreen::registerIn(registry);
    FeesScreen::registerIn(registry);
    ExpensesScreen::registerIn(registry);
    SubscriptionScreen::registerIn(registry);
    AttendanceScreen::registerIn(registry);
    TimetableScreen::registerIn(registry);
    AdmissionsScreen::registerIn(registry);
    NotificationsScreen::registerIn(registry);
    ComplaintsScreen::registerIn(registry);
    CalendarScreen::registerIn(registry);
    ActivityLogScreen::registerIn(registry);
    InventoryScreen::registerIn(registry);
    BranchesScreen::registerIn(registry);
    StaffScreen::registerIn(registry);
    SettingsScreen::registerIn(registry);
    return registry;
}

} // namespace korvex
