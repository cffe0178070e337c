#pragma once

namespace korvex::sandbox {

class Router;
struct Services;

// Each area of the API adds its routes here.
void addSystemRoutes(Router &router, Services &services);
void addAuthRoutes(Router &router, Services &services);

inline void addAllRoutes(Router &router, Services &services)
{
    addSystemRoutes(router, services);
    addAuthRoutes(router, services);
}

} // namespace korvex::sandbox
