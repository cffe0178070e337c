#pragma once

namespace korvex::sandbox {

class Router;
struct Services;

// The communication area is split by desk; addCommunicationRoutes adds them all.
void addNotificationRoutes(Router &router, Services &services);
void addComplaintRoutes(Router &router, Services &services);
void addCalendarRoutes(Router &router, Services &services);
void addActivityRoutes(Router &router, Services &services);

} // namespace korvex::sandbox
