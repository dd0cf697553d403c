// The providers of the office repositories: each builds one repository from
// the shared services (the database, the cloud sync and, for articles and
// interventions, the file queue). The services live as long as the
// container, so each repository is built once.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/company_lists/company_list_providers.h"
#include "core/database/app_database_provider.h"
#include "core/documents/document_providers.h"
#include "core/pdf/intervention_report_builder_provider.h"
#include "core/providers/provider.h"
#include "features/office/data/repositories/article_category_repository_impl.h"
#include "features/office/data/repositories/article_repository_impl.h"
#include "features/office/data/repositories/client_contract_station_repository_impl.h"
#include "features/office/data/repositories/office_attendance_repository_impl.h"
#include "features/office/data/repositories/office_intervention_repository_impl.h"
#include "features/office/data/repositories/vehicle_repository_impl.h"
#include "features/office/data/repositories/warehouse_movement_repository_impl.h"

#include <memory>

// An inline variable is one object for the whole program, so all code that includes this header
// refers to the same provider and shares its repository. The lambda's written return type turns
// the pointer to the implementation into one to the interface, which is all that readers see.
inline const Provider<std::shared_ptr<ClientContractStationRepository>>
    clientContractStationRepositoryProvider(
        [](Ref ref) -> std::shared_ptr<ClientContractStationRepository> {
            // Watching ties the repository to both services: if either provider produced a new
            // value, this one would build a new repository from it, and the lists that watch it
            // would subscribe again.
            return std::make_shared<ClientContractStationRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                                         ref.watch(cloudSyncServiceProvider));
        },
        {.name = "clientContractStationRepositoryProvider"});

// No session is watched here. The company code arrives with create and watchAll, so signing in to
// another company rebuilds the vehicle list but keeps this repository.
inline const Provider<std::shared_ptr<VehicleRepository>> vehicleRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<VehicleRepository> {
        return std::make_shared<VehicleRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                       ref.watch(cloudSyncServiceProvider));
    },
    {.name = "vehicleRepositoryProvider"});

inline const Provider<std::shared_ptr<ArticleRepository>> articleRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ArticleRepository> {
        // The storage service is for the article's photo, whose upload is queued apart from the
        // push of the article's row.
        return std::make_shared<ArticleRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                       ref.watch(cloudSyncServiceProvider),
                                                       ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "articleRepositoryProvider"});

// articleCategoriesProvider watches this provider, so a new repository would also repeat its check
// for default names; a company that already has a category gets none.
inline const Provider<std::shared_ptr<ArticleCategoryRepository>> articleCategoryRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<ArticleCategoryRepository> {
        return std::make_shared<ArticleCategoryRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                               ref.watch(cloudSyncServiceProvider));
    },
    {.name = "articleCategoryRepositoryProvider"});

// The interface has no stream. A recorded movement shows up through queries on the database, such
// as the one in criticalStockItemsProvider, which takes it from the same appDatabaseProvider.
inline const Provider<std::shared_ptr<WarehouseMovementRepository>> warehouseMovementRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<WarehouseMovementRepository> {
        return std::make_shared<WarehouseMovementRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                                 ref.watch(cloudSyncServiceProvider));
    },
    {.name = "warehouseMovementRepositoryProvider"});

inline const Provider<std::shared_ptr<OfficeInterventionRepository>> officeInterventionRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<OfficeInterventionRepository> {
        // The report builder serves approve and generateOwedReports, which build the document and
        // queue it for upload through the storage service.
        return std::make_shared<OfficeInterventionRepositoryImpl>(
            ref.watch(appDatabaseProvider), ref.watch(cloudSyncServiceProvider),
            ref.watch(supabaseStorageServiceProvider), ref.watch(interventionReportBuilderProvider));
    },
    {.name = "officeInterventionRepositoryProvider"});

// Shared by attendanceRangeProvider and expensesRangeProvider: the period is an argument of each
// watch call, so their members for different date ranges use one repository.
inline const Provider<std::shared_ptr<OfficeAttendanceRepository>> officeAttendanceRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<OfficeAttendanceRepository> {
        return std::make_shared<OfficeAttendanceRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                                ref.watch(cloudSyncServiceProvider));
    },
    {.name = "officeAttendanceRepositoryProvider"});
