// The providers of the technician's intervention work: the repository, the
// lists of today, of completed today and of a calendar range for the
// technician of the session, one intervention with its activities, custom
// activities, stations and movements, the company's stock and its article
// catalogue. Office screens read some of them too.
//
// Family parameters are compared by value: equal arguments share one provider
// and one query. No provider disposes itself when nothing listens: each lives
// until the container goes or something it watches changes.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/interventions/intervention_repository.h"
#include "core/interventions/intervention_repository_impl.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"

#include <QDateTime>
#include <QMap>

#include <compare>
#include <memory>
#include <optional>
#include <stdexcept>

// The value of the technician lists without a technician session (or one
// without a technician name).
class NoTechnicianSessionError : public std::runtime_error {
public:
    NoTechnicianSessionError() : std::runtime_error("no technician session") {}
};

// The company code and technician name of the session; throws
// NoTechnicianSessionError without them.
struct TechnicianOfSession {
    QString companyCode;
    QString technicianName;

    static TechnicianOfSession of(const std::optional<AppSession> &session);
};

// Parameter of technicianCalendarRangeProvider: scheduled at or after start
// and before end.
struct TechnicianCalendarRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const TechnicianCalendarRange &) const = default;
    bool operator<(const TechnicianCalendarRange &other) const;
};

// Parameter of interventionStationsProvider.
struct InterventionStationsKey {
    TechnicianActivityType activityType = TechnicianActivityType::derattizzazione;
    qint64 interventionId = 0;

    auto operator<=>(const InterventionStationsKey &) const = default;
};

// Article code → the article's target activity (none when it has none).
using ArticleTargetActivityMap = QMap<QString, std::optional<TechnicianActivityType>>;

// The company's article codes mapped to their target activities, again after
// every change of the catalogue.
Stream<ArticleTargetActivityMap> watchArticleTargetActivities(AppDatabase &database,
                                                              const QString &companyCode);

inline const Provider<std::shared_ptr<InterventionRepository>> interventionRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<InterventionRepository> {
        return std::make_shared<InterventionRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                            ref.watch(cloudSyncServiceProvider),
                                                            ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "interventionRepositoryProvider"});

inline const StreamProvider<QList<Intervention>> todayInterventionsProvider(
    [](Ref ref) {
        const TechnicianOfSession technician = TechnicianOfSession::of(ref.watch(sessionProvider));
        return ref.watch(interventionRepositoryProvider)
            ->watchTodayForTechnician(technician.companyCode, technician.technicianName);
    },
    {.name = "todayInterventionsProvider"});

inline const StreamProvider<QList<Intervention>> completedTodayProvider(
    [](Ref ref) {
        const TechnicianOfSession technician = TechnicianOfSession::of(ref.watch(sessionProvider));
        return ref.watch(interventionRepositoryProvider)
            ->watchCompletedTodayForTechnician(technician.companyCode, technician.technicianName);
    },
    {.name = "completedTodayProvider"});

inline const StreamProviderFamily<QList<Intervention>, TechnicianCalendarRange>
    technicianCalendarRangeProvider(
        [](Ref ref, const TechnicianCalendarRange &range) {
            const TechnicianOfSession technician = TechnicianOfSession::of(ref.watch(sessionProvider));
            return ref.watch(interventionRepositoryProvider)
                ->watchInRangeForTechnician(technician.companyCode, technician.technicianName, range.start,
                                            range.end);
        },
        {.name = "technicianCalendarRangeProvider"});

inline const StreamProviderFamily<std::optional<Intervention>, qint64> interventionProvider(
    [](Ref ref, const qint64 &id) {
        return ref.watch(interventionRepositoryProvider)->watchIntervention(id);
    },
    {.name = "interventionProvider"});

inline const StreamProviderFamily<QList<InterventionActivity>, qint64> interventionActivitiesProvider(
    [](Ref ref, const qint64 &id) { return ref.watch(interventionRepositoryProvider)->watchActivities(id); },
    {.name = "interventionActivitiesProvider"});

inline const StreamProviderFamily<QList<InterventionCustomActivity>, qint64>
    interventionCustomActivitiesProvider(
        [](Ref ref, const qint64 &id) {
            return ref.watch(interventionRepositoryProvider)->watchCustomActivities(id);
        },
        {.name = "interventionCustomActivitiesProvider"});

inline const StreamProviderFamily<QList<InterventionStation>, InterventionStationsKey>
    interventionStationsProvider(
        [](Ref ref, const InterventionStationsKey &key) {
            return ref.watch(interventionRepositoryProvider)
                ->watchStations(key.interventionId, key.activityType);
        },
        {.name = "interventionStationsProvider"});

inline const StreamProviderFamily<QList<WarehouseMovement>, qint64> warehouseMovementsProvider(
    [](Ref ref, const qint64 &id) { return ref.watch(interventionRepositoryProvider)->watchMovements(id); },
    {.name = "warehouseMovementsProvider"});

// The company's stock, by article name.
inline const StreamProvider<QList<WarehouseStockItem>> warehouseStockItemsProvider(
    [](Ref ref) {
        const auto database = ref.watch(appDatabaseProvider);
        const WarehouseStockItemsTable t;
        auto query = database->select(t);
        query.where(t.companyCode.equals(ref.watch(currentCompanyCodeProvider)))
            .orderBy({t.articleName.asc()});
        return query.watch();
    },
    {.name = "warehouseStockItemsProvider"});

inline const StreamProvider<ArticleTargetActivityMap> articleTargetActivityMapProvider(
    [](Ref ref) {
        return watchArticleTargetActivities(*ref.watch(appDatabaseProvider),
                                            ref.watch(currentCompanyCodeProvider));
    },
    {.name = "articleTargetActivityMapProvider"});

// The company's catalogue article of that code, or none.
inline const StreamProviderFamily<std::optional<ArticleCatalogItem>, QString> articleCatalogItemProvider(
    [](Ref ref, const QString &code) {
        const auto database = ref.watch(appDatabaseProvider);
        const ArticleCatalogItemsTable t;
        auto query = database->select(t);
        query.where(t.companyCode.equals(ref.watch(currentCompanyCodeProvider)) && t.code.equals(code));
        return query.watchSingleOrNull();
    },
    {.name = "articleCatalogItemProvider"});
