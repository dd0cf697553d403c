// The client side's reads over a local database: the client's interventions
// latest first with the creation time standing in for a missing scheduled
// time, activities by id, the client row by id (none once deleted), the
// suspended flag of a company (false without a registry row, true once a
// deletion date arrives), the company's branding row and its badges newest
// first; and the country of a device locale.
#include "../office/presentation/office_screen_world.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/database/sync_id.h"
#include "core/i18n/language_providers.h"
#include "features/client/presentation/providers/client_providers.h"

#include <functional>

namespace {

// A day of March 2026, so that the order of two rows can be read from their day numbers.
QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Waits until the provider holds data that satisfies the check.
template <typename P, typename Check> bool waitFor(ProviderContainer &container, const P &provider, Check check)
{
    // The listener does nothing, but holding the subscription keeps the provider in use for the
    // whole wait instead of leaving separate reads with no listener between them.
    const Subscription kept = container.listen(provider, [](const auto &) {});
    // qWaitFor processes events between its attempts, which lets the database results arrive.
    // hasData() is asked before value(), so a provider that is still loading counts as not yet.
    // After five seconds without a match the result is false.
    return QTest::qWaitFor([&] {
        const auto value = container.read(provider);
        return value.hasData() && check(value.value());
    });
}

// Keeps the order of the rows, so comparing the result with a list checks the sorting and the
// filter at once.
QList<qint64> idsOf(const auto &rows)
{
    QList<qint64> ids;
    for (const auto &row : rows) {
        ids.append(row.id);
    }
    return ids;
}

// All rows are stored first, then the cases run one after the other on the same database. The last
// case deletes the client that the case before it reads, so their order matters.
TEST(ClientReadsTest, TheReadsOfTheClientSide)
{
    OfficeScreenWorld world;
    ProviderContainer &container = *world.container;
    const qint64 clientId = world.addClient(QStringLiteral("Hotel Miramare"));
    const qint64 otherClient = world.addClient(QStringLiteral("Bar Centrale"));

    // Interventions: scheduled on the 10th and the 20th, one unscheduled
    // created on the 15th, and one of another client.
    const auto intervention = [&](qint64 client, std::optional<QDateTime> scheduled, QDateTime created) {
        // The name is the same for both clients, so only the client id can tell their rows apart.
        Intervention row;
        row.clientId = client;
        row.clientName = QStringLiteral("x");
        row.scheduledAt = scheduled;
        row.createdAt = created;
        return world.addIntervention(row);
    };
    // The days are chosen so that wrong sort keys show. By scheduled time with the creation time
    // as substitute the order is 20, 15, 10. By creation time alone it would be 15, 2, 1, which
    // puts the unscheduled row first, and insertion order would put the tenth first.
    const qint64 tenth = intervention(clientId, at(10), at(1));
    const qint64 created15 = intervention(clientId, std::nullopt, at(15));
    const qint64 twentieth = intervention(clientId, at(20), at(2));
    // Scheduled later than the others, so it would head the list if the client filter were
    // missing.
    intervention(otherClient, at(25), at(3));

    // Activities stored out of id order.
    const qint64 activityHigh = SyncId::next() + 1000;
    // The lower id is inserted second, so rows returned in insertion order would fail the check.
    const qint64 activityLow = activityHigh - 500;
    awaitTask(world.database()->insert(InterventionActivity{
        .id = activityHigh, .interventionId = tenth, .activityType = TechnicianActivityType::derattizzazione}));
    awaitTask(world.database()->insert(InterventionActivity{
        .id = activityLow, .interventionId = tenth, .activityType = TechnicianActivityType::monitoraggio}));

    // The check is a function rather than a finished bool, so it runs when the loop reaches it and
    // not while the list is built.
    struct Case {
        const char *what;
        std::function<bool()> holds;
    };
    const QList<Case> cases{
        {"latest first, the unscheduled one by its creation time",
         [&] {
             return waitFor(container, clientInterventionsProvider(clientId), [&](const QList<Intervention> &rows) {
                 return idsOf(rows) == QList<qint64>{twentieth, created15, tenth};
             });
         }},
        {"activities by id",
         [&] {
             return waitFor(container, clientInterventionActivitiesProvider(tenth),
                            [&](const QList<InterventionActivity> &rows) {
                                return idsOf(rows) == QList<qint64>{activityLow, activityHigh};
                            });
         }},
        {"the client row by id",
         [&] {
             return waitFor(container, clientByIdProvider(clientId),
                            [](const std::optional<Client> &row) { return row && row->name == "Hotel Miramare"; });
         }},
        {"a deleted client emits none",
         [&] {
             const ClientsTable t;
             // Awaited before the provider is polled, so the missing row is the result of a
             // finished delete. The provider has to report data holding no client; an unfinished
             // load doesn't pass.
             awaitTask(world.database()->deleteWhere(t, t.id.equals(clientId)));
             return waitFor(container, clientByIdProvider(clientId),
                            [](const std::optional<Client> &row) { return !row.has_value(); });
         }},
    };
    for (const Case &check : cases) {
        // An EXPECT, so a failed case names itself and the later ones still run.
        EXPECT_TRUE(check.holds()) << check.what;
    }
}

// Follows one company through four states: loading, no registry row, a row without a deletion
// date, and a row with one. Just the last may turn the flag on, so a company isn't reported as
// suspended merely because its data hasn't arrived.
TEST(ClientReadsTest, SuspendedOnlyOnceARegistryRowBringsADeletionDate)
{
    OfficeScreenWorld world;
    ProviderContainer &container = *world.container;
    const QString company = QStringLiteral("ACME");
    QList<bool> seen;
    // Held until the end of the test, so the provider keeps following the table while rows are
    // written.
    const Subscription listening = container.listen(isTenantSuspendedProvider(company), [&](bool suspended) {
        seen.append(suspended);
    });
    // Read before the event loop has run again, so the answer can't rest on a database result yet.
    EXPECT_FALSE(container.read(isTenantSuspendedProvider(company))) << "while loading";
    // The flag is false before and after, so there is no change to wait for. The pause gives a
    // wrong true the time to appear.
    QTest::qWait(100);
    EXPECT_FALSE(container.read(isTenantSuspendedProvider(company))) << "without a registry row";

    CompanyLicense row;
    row.id = SyncId::next();
    row.companyCode = company;
    row.companyName = QStringLiteral("Acme Disinfestazioni");
    awaitTask(world.database()->insert(row));
    QTest::qWait(100);
    EXPECT_FALSE(container.read(isTenantSuspendedProvider(company))) << "a row without a deletion date";

    // What a pull writes when the company's deletion is scheduled.
    row.deletionScheduledFor = at(30);
    // The row keeps its id, so this updates the stored row instead of adding a second one for the
    // company. Now the value does change, and the test can poll for it.
    awaitTask(world.database()->insertOrUpdate(row));
    EXPECT_TRUE(QTest::qWaitFor([&] { return container.read(isTenantSuspendedProvider(company)); }));
    // The flag belongs to the company asked for; a deletion date for ACME leaves others untouched.
    EXPECT_FALSE(container.read(isTenantSuspendedProvider(QStringLiteral("OTHER"))));
}

// Neither provider takes a company as argument, so the rows for ACME are found through the world's
// session, and those of another company must stay out.
TEST(ClientReadsTest, BrandingRowAndBadgesNewestFirstOfTheSessionsCompany)
{
    OfficeScreenWorld world;
    ProviderContainer &container = *world.container;
    const auto badge = [&](const QString &company, const QString &title, QDateTime when) {
        CompanyCertification row;
        row.id = SyncId::next();
        row.companyCode = company;
        row.title = title;
        row.imagePlaceholder = QString();
        row.uploadedAt = when;
        awaitTask(world.database()->insert(row));
        return row.id;
    };
    const qint64 older = badge(QStringLiteral("ACME"), QStringLiteral("ISO 9001"), at(1));
    const qint64 newer = badge(QStringLiteral("ACME"), QStringLiteral("ISO 14001"), at(5));
    // The newest badge of all, so it would come first in the result if the company filter were
    // missing.
    badge(QStringLiteral("OTHER"), QStringLiteral("altra"), at(9));
    // Newest first is the reverse of the insertion order, so unsorted rows would fail.
    EXPECT_TRUE(waitFor(container, companyCertificationsProvider, [&](const QList<CompanyCertification> &rows) {
        return idsOf(rows) == QList<qint64>{newer, older};
    }));

    // Checked before the insert: a company without a branding row gives loaded data that holds
    // nothing, which differs from still loading. The same provider must then pick up the new row
    // by itself.
    EXPECT_TRUE(waitFor(container, companyBrandingProvider,
                        [](const std::optional<CompanyBrandingSetting> &row) { return !row.has_value(); }));
    CompanyBrandingSetting branding;
    branding.id = SyncId::next();
    branding.companyCode = QStringLiteral("ACME");
    branding.displayName = QStringLiteral("Acme S.r.l.");
    branding.updatedAt = at(1);
    awaitTask(world.database()->insert(branding));
    EXPECT_TRUE(waitFor(container, companyBrandingProvider, [](const std::optional<CompanyBrandingSetting> &row) {
        return row && row->displayName == QStringLiteral("Acme S.r.l.");
    }));
}

TEST(ClientReadsTest, TheCountryOfADeviceLocale)
{
    // The country is the region part, in upper case. Both separators are accepted (`it_it` gives
    // IT), and a script in between is passed over (`sr-Latn-RS` gives RS). A language alone, a
    // numeric region such as 419, or no locale at all gives none rather than a guess.
    const struct {
        std::optional<QString> locale;
        std::optional<QString> country;
    } cases[] = {
        {QStringLiteral("de-AT"), QStringLiteral("AT")},
        {QStringLiteral("it_it"), QStringLiteral("IT")},
        {QStringLiteral("sr-Latn-RS"), QStringLiteral("RS")},
        {QStringLiteral("de"), std::nullopt},
        {QStringLiteral("es-419"), std::nullopt},
        {std::nullopt, std::nullopt},
        // Withdrawn codes read in their current form.
        {QStringLiteral("de-DD"), QStringLiteral("DE")},
        {QStringLiteral("fr-FX"), QStringLiteral("FR")},
        {QStringLiteral("my-BU"), QStringLiteral("MM")},
        {QStringLiteral("pt-TP"), QStringLiteral("TL")},
        {QStringLiteral("ar-YD"), QStringLiteral("YE")},
        {QStringLiteral("fr-ZR"), QStringLiteral("CD")},
    };
    for (const auto &c : cases) {
        // Prints the locale with a failure, since the cases have no names of their own.
        EXPECT_EQ(localeCountryCode(c.locale), c.country) << c.locale.value_or(QStringLiteral("none")).toStdString();
    }
}

} // namespace
