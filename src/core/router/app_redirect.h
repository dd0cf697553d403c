// The redirect of every navigation: keeps a visitor without a session on the
// login and sign-up pages, and everyone signed in on the pages of the own
// role; a technician opens only interventions and campaigns of the own
// company that are on the device, a client only the own portal.
//
// A location whose id is missing or not a whole number, and a location that
// matches no route, lead to the home of the session (to "/" without one), so
// no page is ever built for an id it cannot use.
#pragma once

#include "core/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;

// Where a navigation to location goes instead, or none to stay. Reads one row
// of the database for a technician's intervention or campaign location;
// a failing read travels through the task.
QCoro::Task<std::optional<QString>> appRedirect(std::optional<AppSession> session,
                                                std::shared_ptr<AppDatabase> database, QString location);
