// The redirect's rules, role by role. The tests are prefix tests on the
// location's path, after the path has been matched to a route.
#include "core/router/app_redirect.h"

#include "core/database/app_database.h"
#include "core/router/app_routes.h"

namespace {

// Decides for one navigation whether it may stay: none means stay, a path means go there instead.
// appRedirect matches the location to a route, keeps visitors without a session on the login and
// sign-up pages, then tests the path against the prefix of the session's role. Technicians go on
// to technicianRedirect, which reads one row for an intervention or campaign and compares its
// company with the session's.
const QString kLogin = QStringLiteral("/");
const QString kSignup = QStringLiteral("/signup");
const QString kTechnicianHome = QStringLiteral("/technician");

std::optional<QString> stayOr(bool stay, const QString &target)
{
    return stay ? std::nullopt : std::optional(target);
}

// The company code of the row with that id, or none when it is not on the
// device.
template <typename Table>
QCoro::Task<std::optional<QString>> companyCodeOf(std::shared_ptr<AppDatabase> database, Table table,
                                                  qint64 id)
{
    const SqlExpr where = table.id.equals(id);
    const auto row = co_await database->select(table).where(where).getSingleOrNull();
    co_return row ? std::optional(row->companyCode) : std::nullopt;
}

QCoro::Task<std::optional<QString>> technicianRedirect(AppSession session,
                                                       std::shared_ptr<AppDatabase> database, RoutePage page)
{
    const QString &path = page.path;
    if (!path.startsWith(kTechnicianHome)) {
        co_return kTechnicianHome;
    }
    // These two prefixes are tested before the general one, which matches them too:
    // "/technician/adulticide/7" must look up campaign 7, not intervention 7.
    const bool adulticide = path.startsWith(QStringLiteral("/technician/adulticide"));
    const bool larvicide = path.startsWith(QStringLiteral("/technician/larvicide"));
    // Only "/technician" itself stays here; as the home the other branches lead to, it must be
    // accepted without an id.
    if (!adulticide && !larvicide && !path.startsWith(QStringLiteral("/technician/"))) {
        co_return std::nullopt;
    }
    // "/technician/adulticide" ends here too: it matches "/technician/:id" with the text
    // "adulticide", which is no number.
    if (!page.id) {
        co_return kTechnicianHome;
    }
    const qint64 id = *page.id;
    std::optional<QString> companyCode;
    if (adulticide) {
        const auto campaigns = database->adulticideCampaigns();
        companyCode = co_await companyCodeOf(database, campaigns, id);
    } else if (larvicide) {
        const auto campaigns = database->larvicideCampaigns();
        companyCode = co_await companyCodeOf(database, campaigns, id);
    } else {
        const auto interventions = database->interventions();
        companyCode = co_await companyCodeOf(database, interventions, id);
    }
    // A row that is not on the device leaves companyCode empty, which equals no actual code, so it
    // is turned away like a row of another company.
    co_return stayOr(companyCode == session.companyCode, kTechnicianHome);
}

} // namespace

QCoro::Task<std::optional<QString>> appRedirect(std::optional<AppSession> session,
                                                std::shared_ptr<AppDatabase> database, QString location)
{
    const std::optional<RoutePage> page = AppRoutes::match(location);
    if (!session) {
        co_return stayOr(page && (page->path == kLogin || page->path == kSignup), kLogin);
    }
    const QString home = AppRoutes::_homeFor(*session);
    // "/signup" needs no test of its own here: it fails the prefix test of every role below and so
    // leads home as well.
    if (!page || page->path == kLogin) {
        co_return home;
    }
    const QString &path = page->path;
    switch (session->role) {
    case AppRole::superAdmin:
        co_return stayOr(path.startsWith(QStringLiteral("/superadmin")), home);
    case AppRole::office:
        co_return stayOr(path.startsWith(QStringLiteral("/office")), home);
    case AppRole::client:
        // The id must be present and equal: with clientId 4, "/client/5" leads back to
        // "/client/4".
        co_return stayOr(
            path.startsWith(QStringLiteral("/client")) && page->id && page->id == session->clientId, home);
    case AppRole::technician:
        co_return co_await technicianRedirect(*session, database, *page);
    }
    co_return home;
}
