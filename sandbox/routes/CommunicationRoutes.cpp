/*
 * Registers the communication area's routes by handing the same router and services to each desk
 * in turn.
 */
#include "Routes.h"

#include "CommunicationAreas.h"

namespace korvex::sandbox {

void addCommunicationRoutes(Router &router, Services &services)
{
    addNotificationRoutes(router, services);
    addComplaintRoutes(router, services);
    addCalendarRoutes(router, services);
    addActivityRoutes(router, services);
}

} // namespace korvex::sandbox
