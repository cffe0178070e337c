/*
 * Declares one registration function for each area of the API and gathers them in addAllRoutes,
 * which hands the same router and services to each in turn. A new area needs both a declaration
 * and a call here; with the declaration alone the program still builds, but the area's routes are
 * not added by addAllRoutes.
 */
#pragma once

namespace korvex::sandbox {

// Forward declarations are enough because the types are only passed on by reference here. A source
// file that uses their members must include the full definitions itself.
class Router;
struct Services;

// Each area of the API adds its routes here.
void addSystemRoutes(Router &router, Services &services);
void addAuthRoutes(Router &router, Services &services);
void addSchoolRoutes(Router &router, Services &services);
void addAcademicRoutes(Router &router, Services &services);
void addClassRoutes(Router &router, Services &services);
void addStudentRoutes(Router &router, Services &services);
void addSubjectRoutes(Router &router, Services &services);
void addResultRoutes(Router &router, Services &services);
void addScoreSheetRoutes(Router &router, Services &services);
void addFinanceRoutes(Router &router, Services &services);
void addCommunicationRoutes(Router &router, Services &services);
void addFeePaymentRoutes(Router &router, Services &services);
void addExpenseRoutes(Router &router, Services &services);
void addSubscriptionRoutes(Router &router, Services &services);
void addAttendanceRoutes(Router &router, Services &services);
void addAdmissionRoutes(Router &router, Services &services);
void addTimetableRoutes(Router &router, Services &services);
void addInventoryRoutes(Router &router, Services &services);
void addStaffRoutes(Router &router, Services &services);
void addBranchRoutes(Router &router, Services &services);
void addResultGenerationRoutes(Router &router, Services &services);
void addExamSettingsRoutes(Router &router, Services &services);
void addSettingsRoutes(Router &router, Services &services);

// Must stay inline: several source files include this header, and an ordinary function defined
// here would clash at link time. The calls run from top to bottom, so their order is also the
// order in which routes reach the router.
inline void addAllRoutes(Router &router, Services &services)
{
    addSystemRoutes(router, services);
    addAuthRoutes(router, services);
    addSchoolRoutes(router, services);
    addAcademicRoutes(router, services);
    addClassRoutes(router, services);
    addStudentRoutes(router, services);
    addSubjectRoutes(router, services);
    addResultRoutes(router, services);
    addScoreSheetRoutes(router, services);
    addFinanceRoutes(router, services);
    addCommunicationRoutes(router, services);
    addFeePaymentRoutes(router, services);
    addExpenseRoutes(router, services);
    addSubscriptionRoutes(router, services);
    addAttendanceRoutes(router, services);
    addAdmissionRoutes(router, services);
    addTimetableRoutes(router, services);
    addInventoryRoutes(router, services);
    addStaffRoutes(router, services);
    addBranchRoutes(router, services);
    addResultGenerationRoutes(router, services);
    addExamSettingsRoutes(router, services);
    addSettingsRoutes(router, services);
}

} // namespace korvex::sandbox
