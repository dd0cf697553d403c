// The providers of the campaign screens: the two repositories, the lists of
// the company, of the session's technician and of one client, one campaign
// of each kind and the points of a larvicide campaign.
//
// The company lists follow currentCompanyCodeProvider and the technician
// lists sessionProvider: a change of session builds them again with a new
// query. The technician lists fail (NoTechnicianSessionError) without a
// session that names a technician, rather than list every campaign. Family
// arguments are compared by value: one member per id. Nothing here disposes
// itself: once read, a provider (and each family member) lives as long as
// the container.
#pragma once

#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/app_database_provider.h"
#include "core/interventions/intervention_providers.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "features/campaigns/data/repositories/adulticide_repository_impl.h"
#include "features/campaigns/data/repositories/larvicide_repository_impl.h"

#include <memory>
#include <optional>

inline const Provider<std::shared_ptr<LarvicideRepository>> larvicideRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<LarvicideRepository> {
        return std::make_shared<LarvicideRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                         ref.watch(cloudSyncServiceProvider));
    },
    {.name = "larvicideRepositoryProvider"});

inline const Provider<std::shared_ptr<AdulticideRepository>> adulticideRepositoryProvider(
    [](Ref ref) -> std::shared_ptr<AdulticideRepository> {
        return std::make_shared<AdulticideRepositoryImpl>(ref.watch(appDatabaseProvider),
                                                          ref.watch(cloudSyncServiceProvider),
                                                          ref.watch(supabaseStorageServiceProvider));
    },
    {.name = "adulticideRepositoryProvider"});

inline const StreamProvider<QList<LarvicideCampaign>> allLarvicideCampaignsProvider(
    [](Ref ref) {
        return ref.watch(larvicideRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "allLarvicideCampaignsProvider"});

inline const StreamProvider<QList<AdulticideCampaign>> allAdulticideCampaignsProvider(
    [](Ref ref) {
        return ref.watch(adulticideRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "allAdulticideCampaignsProvider"});

inline const StreamProvider<QList<LarvicideCampaign>> technicianLarvicideCampaignsProvider(
    [](Ref ref) {
        const TechnicianOfSession technician = TechnicianOfSession::of(ref.watch(sessionProvider));
        return ref.watch(larvicideRepositoryProvider)
            ->watchForTechnician(technician.companyCode, technician.technicianName);
    },
    {.name = "technicianLarvicideCampaignsProvider"});

inline const StreamProvider<QList<AdulticideCampaign>> technicianAdulticideCampaignsProvider(
    [](Ref ref) {
        const TechnicianOfSession technician = TechnicianOfSession::of(ref.watch(sessionProvider));
        return ref.watch(adulticideRepositoryProvider)
            ->watchForTechnician(technician.companyCode, technician.technicianName);
    },
    {.name = "technicianAdulticideCampaignsProvider"});

// Every larvicide campaign of the client, in every approval state.
inline const StreamProviderFamily<QList<LarvicideCampaign>, qint64> clientLarvicideCampaignsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(larvicideRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientLarvicideCampaignsProvider"});

// The client's approved adulticide campaigns only.
inline const StreamProviderFamily<QList<AdulticideCampaign>, qint64> clientAdulticideCampaignsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(adulticideRepositoryProvider)->watchApprovedForClient(clientId);
    },
    {.name = "clientAdulticideCampaignsProvider"});

inline const StreamProviderFamily<QList<LarvicidePoint>, qint64> larvicidePointsProvider(
    [](Ref ref, const qint64 &campaignId) {
        return ref.watch(larvicideRepositoryProvider)->watchPoints(campaignId);
    },
    {.name = "larvicidePointsProvider"});

// The campaign, or none while no row has the id.
inline const StreamProviderFamily<std::optional<LarvicideCampaign>, qint64> larvicideCampaignProvider(
    [](Ref ref, const qint64 &id) { return ref.watch(larvicideRepositoryProvider)->watchCampaign(id); },
    {.name = "larvicideCampaignProvider"});

inline const StreamProviderFamily<std::optional<AdulticideCampaign>, qint64> adulticideCampaignProvider(
    [](Ref ref, const qint64 &id) { return ref.watch(adulticideRepositoryProvider)->watchCampaign(id); },
    {.name = "adulticideCampaignProvider"});
