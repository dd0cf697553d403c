// The company registry against the backend stand-in, with three devices:
// operator device A (the program's providers), operator device B and an
// office device C (sync runners on their own databases). Covers creation
// with and without a password (the cloud holds the hash only; B lists the
// company; C's office signs in with the password), edits of the details
// and of the office password, the code rule, deletion online, offline and
// of an unknown id, the order and the exact code of the watches, and the
// operator's companies sync read in pages that drops the companies the
// cloud no longer has; and the registry's create dialog, whose typed code
// becomes the code the office signs in with.
#include "features/superadmin/domain/company_code_rule.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "features/superadmin/presentation/widgets/company_dialog_models.h"
#include "l10n/localizer.h"

#include <QSignalSpy>

#include "core/database/sql/sql_exceptions.h"

#include "features/auth/app_container_fixture.h"
#include "sync_device.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace devbackend_testing;

namespace {

const QString kCode = QStringLiteral("DITTA-ABC");
const QString kEmail = QStringLiteral("admin@ditta-abc.example");
const QString kPassword = QStringLiteral("Segreta-1");

class CompanyRegistryTest : public AppContainerTest {
protected:
    void prepare() override
    {
        AppContainerTest::prepare();
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(awaitTask(cloud()->startCloudSession(std::nullopt,
                                                       QString::fromStdString(api().env().operatorEmail),
                                                       QString::fromStdString(api().env().operatorPassword))),
                  CloudSessionState::active);
        deviceB = openDevice(QStringLiteral("b.sqlite"));
        awaitTask(deviceB->signIn(operatorAccount()));
        deviceC = openDevice(QStringLiteral("c.sqlite"));
        actions = container->read(licenseActionsControllerProvider);
        repository = container->read(companyLicenseRepositoryProvider);
    }
    void TearDown() override
    {
        // What the repository started in the background ends before the
        // container goes.
        EXPECT_TRUE(waitUntil([&] { return queued().isEmpty(); }));
        actions.reset();
        repository.reset();
        AppContainerTest::TearDown();
    }

    SyncDevice::Account operatorAccount()
    {
        return {std::nullopt, QString::fromStdString(api().env().operatorEmail),
                QString::fromStdString(api().env().operatorPassword)};
    }
    std::unique_ptr<SyncDevice> openDevice(const QString &file)
    {
        auto device =
            std::make_unique<SyncDevice>(dir.filePath(file), QUrl(QString::fromStdString(api().env().url)),
                                         QString::fromStdString(api().env().publishableKey));
        device->backend().setRequestTimeout(std::chrono::seconds(5));
        EXPECT_EQ(awaitTask(device->open()), AppDatabase::schemaVersion);
        return device;
    }

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // The local rows of A.
    QList<CompanyLicense> localRows(const std::shared_ptr<AppDatabase> &db)
    {
        return awaitTask(db->select(CompanyLicensesTable()).get());
    }
    std::optional<CompanyLicense> localRow(const std::shared_ptr<AppDatabase> &db, const QString &code)
    {
        const CompanyLicensesTable t;
        return awaitTask(db->select(t).where(t.companyCode.equals(code)).getSingleOrNull());
    }
    QStringList localCodes(const std::shared_ptr<AppDatabase> &db)
    {
        QStringList codes;
        for (const CompanyLicense &row : localRows(db)) {
            codes.append(row.companyCode);
        }
        return codes;
    }
    QList<PendingPush> queued() { return awaitTask(database()->select(PendingPushesTable()).get()); }
    QList<PendingDeletion> queuedDeletions()
    {
        return awaitTask(database()->select(PendingDeletionsTable()).get());
    }
    // The cloud row of a code as the operator reads it, or an empty object.
    QJsonObject cloudRow(const QString &code)
    {
        const auto result =
            operatorApi().get("/rest/v1/company_licenses?company_code=eq." + code.toStdString());
        EXPECT_EQ(result.status, 200) << result.body;
        return result.array().isEmpty() ? QJsonObject() : result.array().first().toObject();
    }
    // Waits until A has sent everything and the cloud row passes the check.
    bool cloudHolds(const QString &code, const std::function<bool(const QJsonObject &)> &accept)
    {
        return waitUntil([&] { return queued().isEmpty() && accept(cloudRow(code)); });
    }
    // Whether the office of the company gets a backend sign-in on C.
    ProvisionOutcome officeSignInOnC(const QString &code, const QString &password)
    {
        return awaitTask(deviceC->sync().provisionSupabaseAuthAccount(code, kEmail, password));
    }
    // Creates the company on A and waits until the cloud holds it.
    CompanyLicense createEverywhere(const QString &code, const std::optional<QString> &password = kPassword)
    {
        awaitTask(actions->create(code, QStringLiteral("Ditta ") + code, kEmail, password));
        EXPECT_TRUE(cloudHolds(code, [](const QJsonObject &row) { return !row.isEmpty(); }));
        return *localRow(database(), code);
    }
    int loggedRequests(const std::string &method, const std::string &path)
    {
        int count = 0;
        for (const QJsonValue &entry : api().requestLog()) {
            const QJsonObject request = entry.toObject();
            count += request.value("method").toString().toStdString() == method &&
                     request.value("path").toString().toStdString() == path;
        }
        return count;
    }

    QTemporaryDir dir;
    std::unique_ptr<SyncDevice> deviceB;
    std::unique_ptr<SyncDevice> deviceC;
    std::shared_ptr<LicenseActionsController> actions;
    std::shared_ptr<CompanyLicenseRepository> repository;
};

TEST_F(CompanyRegistryTest, ACreatedCompanyReachesTheOtherOperatorAndItsOfficeSignsIn)
{
    Subscription listed =
        container->listen(companyLicensesProvider, [](const AsyncValue<QList<CompanyLicense>> &) {});
    // The push waits at the stand-in while A already lists the company.
    api().injectFault(
        QJsonObject{{"path", "/rest/v1/company_licenses"}, {"method", "POST"}, {"delayMs", 3000}});
    awaitTask(actions->create(kCode, QStringLiteral("Ditta ABC"), kEmail, kPassword));
    ASSERT_TRUE(waitUntil([&] {
        const auto value = container->read(companyLicensesProvider);
        return value.hasValue() &&
               std::any_of(value.value().begin(), value.value().end(),
                           [](const CompanyLicense &row) { return row.companyCode == kCode; });
    }));
    EXPECT_TRUE(cloudRow(kCode).isEmpty());

    // The cloud and the local row hold the hash, never the password.
    ASSERT_TRUE(cloudHolds(kCode, [](const QJsonObject &row) { return !row.isEmpty(); }));
    const QJsonObject cloud = cloudRow(kCode);
    EXPECT_TRUE(cloud.value("admin_password").toString().startsWith("pbkdf2$100000$"))
        << QJsonDocument(cloud).toJson().toStdString();
    EXPECT_EQ(cloud.value("admin_email").toString(), kEmail);
    EXPECT_EQ(cloud.value("company_name").toString(), "Ditta ABC");
    const CompanyLicense local = *localRow(database(), kCode);
    EXPECT_EQ(local.adminPassword, cloud.value("admin_password").toString());
    EXPECT_FALSE(QJsonDocument(cloud).toJson().contains(kPassword.toUtf8()));

    // The other operator's companies sync lists it; its office signs in on
    // a third device with the password.
    awaitTask(deviceB->runSync());
    EXPECT_TRUE(localCodes(deviceB->database()).contains(kCode));
    EXPECT_EQ(officeSignInOnC(kCode, kPassword), ProvisionOutcome::ok);

    // Without a password the cloud row holds null.
    awaitTask(
        actions->create(QStringLiteral("SENZA-PW"), QStringLiteral("Senza"), std::nullopt, std::nullopt));
    ASSERT_TRUE(
        cloudHolds(QStringLiteral("SENZA-PW"), [](const QJsonObject &row) { return !row.isEmpty(); }));
    const QJsonObject withoutPassword = cloudRow(QStringLiteral("SENZA-PW"));
    EXPECT_TRUE(withoutPassword.contains("admin_password"));
    EXPECT_TRUE(withoutPassword.value("admin_password").isNull());
    EXPECT_TRUE(withoutPassword.value("admin_email").isNull());
    EXPECT_EQ(localRow(database(), QStringLiteral("SENZA-PW"))->adminPassword, std::nullopt);
}

TEST_F(CompanyRegistryTest, TheCreateDialogStoresTheTypedCodeWhoseOfficeSignsInOnASecondDevice)
{
    Localizer localizer;
    CompanyFormModel form(*container, localizer);
    QSignalSpy closed(&form, &CompanyFormModel::closeRequested);
    form.submit(QStringLiteral(" Ditta ABC "), QStringLiteral(" ditta-abc "), QStringLiteral(" ") + kEmail,
                kPassword);
    ASSERT_TRUE(closed.wait(10000));
    ASSERT_TRUE(cloudHolds(kCode, [](const QJsonObject &row) { return !row.isEmpty(); }));
    EXPECT_EQ(cloudRow(kCode).value("company_name").toString(), "Ditta ABC");
    EXPECT_EQ(officeSignInOnC(kCode, kPassword), ProvisionOutcome::ok);
}

TEST_F(CompanyRegistryTest, DetailsAndTheOfficePassword)
{
    const CompanyLicense created = createEverywhere(kCode);
    const QString hashBefore = cloudRow(kCode).value("admin_password").toString();
    ASSERT_FALSE(hashBefore.isEmpty());

    // A new name without e-mail: the e-mail goes, the hash stays as it was.
    awaitTask(actions->updateDetails(created.id, QStringLiteral("Ditta ABC srl"), std::nullopt));
    EXPECT_EQ(localRow(database(), kCode)->adminEmail, std::nullopt);
    ASSERT_TRUE(cloudHolds(kCode, [](const QJsonObject &row) {
        return row.value("company_name").toString() == "Ditta ABC srl";
    }));
    EXPECT_TRUE(cloudRow(kCode).value("admin_email").isNull());
    EXPECT_EQ(cloudRow(kCode).value("admin_password").toString(), hashBefore);

    // The office's e-mail back, then a new password: the old one is refused
    // on C, the new one accepted.
    awaitTask(actions->updateDetails(created.id, QStringLiteral("Ditta ABC srl"), kEmail));
    awaitTask(actions->updateAdminPassword(kCode, QStringLiteral("Nuova-Segreta-2")));
    ASSERT_TRUE(cloudHolds(kCode, [&](const QJsonObject &row) {
        return row.value("admin_password").toString() != hashBefore &&
               row.value("admin_email").toString() == kEmail;
    }));
    EXPECT_TRUE(cloudRow(kCode).value("admin_password").toString().startsWith("pbkdf2$100000$"));
    EXPECT_EQ(officeSignInOnC(kCode, kPassword), ProvisionOutcome::rejected);
    EXPECT_EQ(officeSignInOnC(kCode, QStringLiteral("Nuova-Segreta-2")), ProvisionOutcome::ok);

    // An unknown code fails and writes nothing.
    const QList<CompanyLicense> before = localRows(database());
    EXPECT_ANY_THROW(
        awaitTask(actions->updateAdminPassword(QStringLiteral("SCONOSCIUTA"), QStringLiteral("x"))));
    EXPECT_EQ(localRows(database()), before);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(CompanyRegistryTest, TheCodeRule)
{
    // Codes of a new company: whether create stores it.
    struct Case {
        QString code;
        bool stored;
    };
    const Case cases[] = {
        {kCode, true},
        {QStringLiteral("X_1"), true},
        {QString(50, QLatin1Char('A')), true},
        {QString(), false},
        {QString(51, QLatin1Char('B')), false},
        {QStringLiteral("A/B"), false},
        {QStringLiteral("A B"), false},
        {QStringLiteral("ÀCME"), false},
        {QStringLiteral("acme"), false},
        {QStringLiteral("DEMO"), false},
        {QStringLiteral("PLATFORM"), false},
        {QStringLiteral("SUPERADMIN"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const int rowsBefore = static_cast<int>(localRows(database()).size());
        if (c.stored) {
            awaitTask(actions->create(c.code, QStringLiteral("Ditta"), std::nullopt, std::nullopt));
            ASSERT_TRUE(localRow(database(), c.code));
            EXPECT_TRUE(cloudHolds(c.code, [](const QJsonObject &row) { return !row.isEmpty(); }));
        } else {
            EXPECT_THROW(
                awaitTask(actions->create(c.code, QStringLiteral("Ditta"), std::nullopt, std::nullopt)),
                InvalidCompanyCodeError);
            EXPECT_EQ(localRows(database()).size(), rowsBefore);
            EXPECT_TRUE(queued().isEmpty());
        }
    }
    // An existing code: the table's uniqueness refuses it, nothing is queued.
    const QList<CompanyLicense> before = localRows(database());
    EXPECT_THROW(awaitTask(actions->create(kCode, QStringLiteral("Altra"), std::nullopt, std::nullopt)),
                 SqliteException);
    EXPECT_EQ(localRows(database()), before);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(CompanyRegistryTest, TheWatchesOrderByPlainTextAndMatchTheExactCode)
{
    awaitTask(actions->create(QStringLiteral("ALFA"), QStringLiteral("alfa"), std::nullopt, std::nullopt));
    awaitTask(actions->create(QStringLiteral("ZETA"), QStringLiteral("Zeta"), std::nullopt, std::nullopt));
    awaitTask(actions->create(kCode, QStringLiteral("Ditta ABC"), std::nullopt, std::nullopt));

    std::optional<QList<CompanyLicense>> all;
    Subscription allSubscription =
        repository->watchAll().listen([&](const QList<CompanyLicense> &rows) { all = rows; });
    ASSERT_TRUE(waitUntil([&] { return all.has_value(); }));
    // Beside the device's sample company and the stand-in's.
    QStringList names;
    for (const CompanyLicense &row : *all) {
        if (QStringList({"ALFA", "ZETA", kCode}).contains(row.companyCode)) {
            names.append(row.companyName);
        }
    }
    EXPECT_EQ(names, QStringList({"Ditta ABC", "Zeta", "alfa"}));

    // The code as typed in lower case finds nothing; the exact one the row.
    struct Case {
        QString code;
        bool found;
    };
    for (const Case &c : {Case{QStringLiteral("ditta-abc"), false}, Case{kCode, true}}) {
        SCOPED_TRACE(c.code.toStdString());
        std::optional<std::optional<CompanyLicense>> one;
        Subscription subscription = repository->watchByCompanyCode(c.code).listen(
            [&](const std::optional<CompanyLicense> &row) { one = row; });
        ASSERT_TRUE(waitUntil([&] { return one.has_value(); }));
        EXPECT_EQ(one->has_value(), c.found);
    }
}

TEST_F(CompanyRegistryTest, DeletionOnlineOfflineAndOfAnUnknownId)
{
    // Online: the row leaves both sides; B's next sync drops it too.
    const CompanyLicense online = createEverywhere(QStringLiteral("IN-LINEA"));
    awaitTask(deviceB->runSync());
    ASSERT_TRUE(localCodes(deviceB->database()).contains("IN-LINEA"));
    awaitTask(actions->remove(online.id));
    EXPECT_FALSE(localRow(database(), "IN-LINEA"));
    EXPECT_TRUE(waitUntil([&] { return cloudRow("IN-LINEA").isEmpty(); }));
    awaitTask(deviceB->runSync());
    EXPECT_FALSE(localCodes(deviceB->database()).contains("IN-LINEA"));

    // Unreachable: the local row goes at once, one deletion is queued, the
    // cloud row goes after reconnecting.
    const CompanyLicense offline = createEverywhere(QStringLiteral("FUORI-LINEA"));
    api().injectFault(QJsonObject{{"path", "/rest/v1/*"}, {"drop", true}, {"count", 1000000}});
    awaitTask(actions->remove(offline.id));
    EXPECT_FALSE(localRow(database(), "FUORI-LINEA"));
    ASSERT_TRUE(waitUntil([&] { return queuedDeletions().size() == 1; }));
    EXPECT_EQ(queuedDeletions().first().targetTableName, "company_licenses");
    EXPECT_EQ(queuedDeletions().first().remoteRecordId, offline.id);
    api().del("/__control/faults");
    EXPECT_FALSE(cloudRow("FUORI-LINEA").isEmpty());
    awaitTask(cloud()->processDeletionQueue(database()));
    EXPECT_TRUE(cloudRow("FUORI-LINEA").isEmpty());
    EXPECT_TRUE(queuedDeletions().isEmpty());

    // An id without a local row: nothing is sent.
    api().send("DELETE", "/__control/requests", {}, {}, false);
    awaitTask(actions->remove(987654321));
    QTest::qWait(300);
    EXPECT_EQ(loggedRequests("DELETE", "/rest/v1/company_licenses"), 0);
    EXPECT_TRUE(queuedDeletions().isEmpty());
}

TEST_F(CompanyRegistryTest, TheCompaniesSyncReadsEveryPageAndDropsWhatTheCloudNoLongerHas)
{
    // 1,200 companies in the cloud, more than one answer holds.
    QJsonArray companies;
    for (int i = 0; i < 1200; ++i) {
        companies.append(QJsonObject{{"id", 500000 + i},
                                     {"company_code", QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0'))},
                                     {"company_name", QStringLiteral("Ditta %1").arg(i)},
                                     {"activated_at", "2025-01-02T08:00:00"}});
    }
    seed("company_licenses", companies);
    awaitTask(deviceB->runSync());
    const QStringList codes = localCodes(deviceB->database());
    for (int i = 0; i < 1200; ++i) {
        ASSERT_TRUE(codes.contains(QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')))) << i;
    }
    EXPECT_TRUE(codes.contains("ACME"));
    // The device's own sample company stays.
    EXPECT_TRUE(codes.contains("DEMO"));

    // Gone from the cloud: dropped on B, except a company whose push B
    // still holds back (the cloud refuses it for now).
    ASSERT_EQ(operatorApi().del("/rest/v1/company_licenses?company_code=eq.C0007").status, 204);
    auto repositoryB = std::make_shared<CompanyLicenseRepositoryImpl>(deviceB->database(),
                                                                      deviceB->sync().shared_from_this());
    api().injectFault(QJsonObject{
        {"path", "/rest/v1/company_licenses"}, {"method", "POST"}, {"status", 503}, {"count", 1000}});
    awaitTask(repositoryB->create(QStringLiteral("SOLO-B"), QStringLiteral("Solo su B"), std::nullopt,
                                  std::nullopt));
    awaitTask(deviceB->runSync());
    const QStringList after = localCodes(deviceB->database());
    EXPECT_FALSE(after.contains("C0007"));
    EXPECT_TRUE(after.contains("C0008"));
    EXPECT_TRUE(after.contains("SOLO-B"));
    EXPECT_TRUE(after.contains("DEMO"));
    api().del("/__control/faults");
    awaitTask(deviceB->runSync());
    EXPECT_FALSE(cloudRow("SOLO-B").isEmpty());
    EXPECT_TRUE(localCodes(deviceB->database()).contains("SOLO-B"));
}

} // namespace
