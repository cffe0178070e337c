#pragma once

namespace korvex::sandbox {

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
void addResultGenerationRoutes(Router &router, Services &services);
void addExamSettingsRoutes(Router &router, Services &services);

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
    addResultGenerationRoutes(router, services);
    addExamSettingsRoutes(router, services);
}

} // namespace korvex::sandbox
