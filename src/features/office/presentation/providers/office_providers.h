// The watched lists of the office workspace and the office shell's section
// index. Every list follows the signed-in company through
// currentCompanyCodeProvider, so a change of session rebuilds it and
// subscribes anew; the repositories stay. Nothing here disposes itself: once
// read, a provider (and each family member, one per key) lives as long as the
// container.
#pragma once

// officeShellTabIndexProvider is with the other shells' section state.
#include "core/router/shell_navigation.h"

#include "core/company_lists/company_list_providers.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_providers.h"
#include "core/providers/providers.h"
#include "core/session/session_providers.h"
#include "core/utils/mapped_stream.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

// Key of the date-range families: from start (included) to end (excluded).
// Equal instants give the same member, whatever their time zones.
struct DateRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const DateRange &) const = default;
    bool operator<(const DateRange &other) const
    {
        return start != other.start ? start < other.start : end < other.end;
    }
};

inline const StreamProvider<QList<Technician>> techniciansProvider(
    [](Ref ref) {
        return ref.watch(technicianRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "techniciansProvider"});

inline const StreamProvider<QList<ArticleCatalogItem>> articlesProvider(
    [](Ref ref) {
        return ref.watch(articleRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "articlesProvider"});

// The company's article categories by id. Each build (a change of session,
// of the effective language or of the repository) seeds the six default
// names in the effective language when the company has no category yet.
// With nobody signed in the list is the sample company's and nothing is
// seeded: rows written for a company nobody is signed in to would be pushed
// and refused by the backend, again at every retry.
inline const StreamProvider<QList<ArticleCategoryRow>> articleCategoriesProvider(
    [](Ref ref) {
        const bool signedIn = ref.watch(sessionProvider).has_value();
        const QString companyCode = ref.watch(currentCompanyCodeProvider);
        const AppLanguage language = ref.watch(effectiveLanguageProvider);
        const auto repository = ref.watch(articleCategoryRepositoryProvider);
        if (!signedIn) {
            return repository->watchAll(companyCode, {});
        }
        const std::unique_ptr<AppLocalizations> catalogue = lookupAppLocalizations(language.code());
        return repository->watchAll(companyCode, defaultArticleCategoryNames(*catalogue));
    },
    {.name = "articleCategoriesProvider"});

inline const StreamProvider<QList<CompanyVehicle>> vehiclesProvider(
    [](Ref ref) {
        return ref.watch(vehicleRepositoryProvider)->watchAll(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "vehiclesProvider"});

// Reports waiting for approval, newest completion first.
inline const StreamProvider<QList<Intervention>> pendingApprovalsProvider(
    [](Ref ref) {
        return ref.watch(officeInterventionRepositoryProvider)
            ->watchPendingApprovals(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "pendingApprovalsProvider"});

// The archive: every approved report, newest approval first.
inline const StreamProvider<QList<Intervention>> allApprovedInterventionsProvider(
    [](Ref ref) {
        return ref.watch(officeInterventionRepositoryProvider)
            ->watchAllApproved(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "allApprovedInterventionsProvider"});

// Reports approved today, newest first; the list moves on to the new day at
// local midnight.
inline const StreamProvider<QList<Intervention>> approvedTodayProvider(
    [](Ref ref) {
        return ref.watch(officeInterventionRepositoryProvider)
            ->watchApprovedToday(ref.watch(currentCompanyCodeProvider));
    },
    {.name = "approvedTodayProvider"});

// The interventions scheduled in a date range, by time: the calendar's view.
inline const StreamProviderFamily<QList<Intervention>, DateRange> calendarRangeProvider(
    [](Ref ref, const DateRange &range) {
        return ref.watch(officeInterventionRepositoryProvider)
            ->watchInRange(ref.watch(currentCompanyCodeProvider), range.start, range.end);
    },
    {.name = "calendarRangeProvider"});

// The contracted stations of one client, by client id.
inline const StreamProviderFamily<QList<ClientContractStation>, qint64> clientContractStationsProvider(
    [](Ref ref, const qint64 &clientId) {
        return ref.watch(clientContractStationRepositoryProvider)->watchForClient(clientId);
    },
    {.name = "clientContractStationsProvider"});

// The company's shifts clocked in within a date range, newest first: the
// attendance review's period.
inline const StreamProviderFamily<QList<TechnicianAttendance>, DateRange> attendanceRangeProvider(
    [](Ref ref, const DateRange &range) {
        return ref.watch(officeAttendanceRepositoryProvider)
            ->watchAttendances(ref.watch(currentCompanyCodeProvider), range.start, range.end);
    },
    {.name = "attendanceRangeProvider"});

// The company's expenses recorded within a date range, newest first.
inline const StreamProviderFamily<QList<TechnicianExpense>, DateRange> expensesRangeProvider(
    [](Ref ref, const DateRange &range) {
        return ref.watch(officeAttendanceRepositoryProvider)
            ->watchExpenses(ref.watch(currentCompanyCodeProvider), range.start, range.end);
    },
    {.name = "expensesRangeProvider"});
