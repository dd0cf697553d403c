// The read-only state of a company whose deletion is scheduled, against the
// backend stand-in: the operator sets the date on the cloud row, the
// company-row refresh brings it, and each role's session then writes or
// not (a table per role); pulls and the file queue still write; the banner
// of the root view shows the date in the user's language and leaves when a
// refresh brings the row without it.
#include "app/vantoro_app.h"

#include "core/cloud/supabase_storage_service_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/debug_log.h"
#include "core/tenant/tenant_read_only_provider.h"

#include "features/auth/app_container_fixture.h"

using namespace devbackend_testing;

namespace {

const QString kCompany = QStringLiteral("ACME");
const QDateTime kDeletion(QDate(2027, 3, 15), QTime(9, 0), Qt::LocalTime);

AppSession sessionOf(AppRole role)
{
    AppSession session;
    session.role = role;
    session.companyCode = kCompany;
    session.displayName = QStringLiteral("Prova");
    return session;
}

class ReadOnlyTest : public AppContainerTest {
protected:
    void prepare() override
    {
        AppContainerTest::prepare();
        env.set("VANTORO_UPDATE_BASE_URL", "");
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(kCompany, QString::fromStdString(officeEmail("ACME")),
                                                       QStringLiteral("office-pass-ACME"))),
                  CloudSessionState::active);
        localizer.setLocale(QStringLiteral("it"));
        app = std::make_unique<VantoroApp>(*container, localizer, log);
    }
    void TearDown() override
    {
        app.reset();
        AppContainerTest::TearDown();
        TenantWriteGuard::setReadOnly(false);
    }

    // The operator changes the company's cloud row.
    void scheduleDeletion(const std::optional<QDateTime> &when)
    {
        const QJsonValue value =
            when ? QJsonValue(when->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
        const auto result = operatorApi().patch("/rest/v1/company_licenses?company_code=eq.ACME",
                                                QJsonObject{{"deletion_scheduled_for", value}});
        ASSERT_TRUE(result.status == 200 || result.status == 204) << result.body;
    }
    void refresh() { awaitTask(cloud()->refreshLicense(database(), kCompany)); }
    void signIn(const std::optional<AppSession> &session)
    {
        container->notifier(sessionProvider).setState(session);
        QCoreApplication::processEvents();
    }
    // A company write of a screen; whether it was refused as read-only.
    bool writeRefused()
    {
        try {
            awaitTask(database()->insert(
                ClientsCompanion::insert(QStringLiteral("Nuovo cliente"), {.companyCode = kCompany})));
            return false;
        } catch (const ReadOnlyTenantException &) {
            return true;
        }
    }
    bool readOnlyEverywhere(bool expected)
    {
        return QTest::qWaitFor(
            [&] {
                return app->readOnly() == expected && container->read(tenantReadOnlyProvider) == expected &&
                       TenantWriteGuard::readOnly() == expected;
            },
            5000);
    }

    Localizer localizer;
    DebugLog log;
    std::unique_ptr<VantoroApp> app;
};

TEST_F(ReadOnlyTest, EachRoleWithAScheduledDeletion)
{
    // An office whose company row has not arrived yet writes.
    signIn(sessionOf(AppRole::office));
    ASSERT_TRUE(readOnlyEverywhere(false));
    EXPECT_FALSE(writeRefused());

    scheduleDeletion(kDeletion);
    refresh();
    // The role; whether its writes are refused and the banner shows.
    const struct {
        AppRole role;
        bool readOnly;
    } cases[] = {
        {AppRole::office, true},
        {AppRole::technician, true},
        {AppRole::client, false},
        {AppRole::superAdmin, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(appRoleName(c.role).toStdString());
        signIn(sessionOf(c.role));
        ASSERT_TRUE(readOnlyEverywhere(c.readOnly));
        EXPECT_EQ(writeRefused(), c.readOnly);
        EXPECT_EQ(app->deletionBannerText().isEmpty(), !c.readOnly);
        // Every signed-in role is told the date.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return container->read(tenantDeletionScheduledProvider).has_value(); }));
        EXPECT_EQ(container->read(tenantDeletionScheduledProvider)->toLocalTime(), kDeletion);
        EXPECT_EQ(container->read(tenantDeletionDateProvider).has_value(), c.readOnly);
    }

    // Read-only: queue tables, pulls and the file queue still write.
    signIn(sessionOf(AppRole::office));
    ASSERT_TRUE(readOnlyEverywhere(true));
    awaitTask(
        database()->insert(PendingDeletionsCompanion::insert(kCompany, QStringLiteral("clients"), 4242)));
    seed("clients", QJsonArray{QJsonObject{{"id", 7001}, {"company_code", kCompany}, {"name", "Dal cloud"}}});
    awaitTask(cloud()->fullInitialSync(database(), kCompany));
    const ClientsTable clients;
    EXPECT_TRUE(awaitTask(database()->select(clients).where(clients.id.equals(7001)).getSingleOrNull()));
    const auto files = container->read(supabaseStorageServiceProvider);
    awaitTask(
        files->enqueueUpload({QStringLiteral("signatures"), kCompany, QStringLiteral("image/png"),
                              QStringLiteral("/tmp/none.png"), QStringLiteral("ACME/signatures/a.png")}));
    EXPECT_EQ(awaitTask(database()->select(PendingUploadsTable()).get()).size(), 1);

    // Signed out: writable again.
    signIn(std::nullopt);
    ASSERT_TRUE(readOnlyEverywhere(false));
    EXPECT_EQ(container->read(tenantDeletionScheduledProvider), std::nullopt);
}

TEST_F(ReadOnlyTest, TheBannerShowsTheDateAndLeavesWithIt)
{
    scheduleDeletion(kDeletion);
    refresh();
    signIn(sessionOf(AppRole::technician));
    ASSERT_TRUE(readOnlyEverywhere(true));
    const struct {
        const char *language;
        const char *date;
    } cases[] = {{"it", "15/03/2027"}, {"de", "15.03.2027"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        localizer.setLocale(QString::fromLatin1(c.language));
        const QString text = app->deletionBannerText();
        EXPECT_EQ(text, localizer.catalogue().deletionBanner(QString::fromLatin1(c.date)));
        EXPECT_TRUE(text.contains(QLatin1String(c.date))) << text.toStdString();
    }

    scheduleDeletion(std::nullopt);
    refresh();
    ASSERT_TRUE(readOnlyEverywhere(false));
    EXPECT_TRUE(app->deletionBannerText().isEmpty());
    EXPECT_FALSE(writeRefused());
}

} // namespace
