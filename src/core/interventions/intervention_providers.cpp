// The parts of the intervention providers that are not one-line bodies.
#include "core/interventions/intervention_providers.h"

#include <tuple>

TechnicianOfSession TechnicianOfSession::of(const std::optional<AppSession> &session)
{
    // A session without a technician name fails just like no session, so callers never receive a
    // half-filled pair.
    if (!session || !session->technicianName) {
        throw NoTechnicianSessionError();
    }
    return {session->companyCode, *session->technicianName};
}

bool TechnicianCalendarRange::operator<(const TechnicianCalendarRange &other) const
{
    // The end counts only between equal starts: 08:00 to 12:00 sorts before 08:00 to 18:00.
    return std::tie(start, end) < std::tie(other.start, other.end);
}

Stream<ArticleTargetActivityMap> watchArticleTargetActivities(AppDatabase &database,
                                                              const QString &companyCode)
{
    const ArticleCatalogItemsTable t;
    auto query = database.select(t);
    query.where(t.companyCode.equals(companyCode));
    // The statement is built once and captured by value, so it outlives the local query and serves
    // each run.
    return database.watch<ArticleTargetActivityMap>(
        [statement = query.query().toStatement()](SqliteConnection &connection) {
            // A fresh map per run, so articles removed from the catalogue disappear from the
            // result.
            ArticleTargetActivityMap targets;
            for (const SqlRow &row : connection.query(statement)) {
                const ArticleCatalogItem article = ArticleCatalogItemsTable::map(row);
                // An article without a target is still inserted, with an empty value, which keeps
                // it distinct from an unknown code.
                targets.insert(article.code, article.targetActivityType);
            }
            return targets;
        });
}
