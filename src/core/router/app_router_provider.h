// The provider of the application's router. It watches the session, so every
// sign-in, logout and forced logout builds a new router, which starts again
// at "/" and is redirected from there: to the role's home after a sign-in,
// to the login page after a logout. The redirect reads the database of
// appDatabaseProvider; the diagnostic log's navigator observer logs the
// pages. The replaced router is disposed.
#pragma once

#include "core/providers/provider.h"
#include "core/router/app_router.h"

#include <memory>

std::shared_ptr<AppRouter> buildAppRouter(Ref ref);

inline const Provider<std::shared_ptr<AppRouter>> appRouterProvider(buildAppRouter,
                                                                    {.name = "appRouterProvider"});
