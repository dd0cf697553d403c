// The application-wide provider of the one local database. Its first read
// creates the AppDatabase (nothing is opened until the first statement); the
// database is closed when the provider container is disposed.
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"

#include <memory>

inline const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider(
    [](Ref ref) {
        auto database = std::make_shared<AppDatabase>();
        ref.onDispose([database] { database->close(); });
        return database;
    },
    {.name = "appDatabaseProvider"});
