// The campaign providers in one container, as the program builds them: the
// company lists follow the signed-in company, the technician lists need a
// session with a technician name, the client families show what a client
// may see, and one campaign follows its row through a deletion and a pull.
#include "features/campaigns/presentation/providers/campaign_providers.h"

#include "core/cloud/backend_client_setup.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Gives each test its own provider container over its own database file. The tests write through
// the repositories read from that container, so the providers they watch see the changes. The
// backend address refuses connections, so nothing reaches a cloud.
class CampaignProvidersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode sends the documents directory to a scratch location; the
        // process id keeps parallel test processes apart, the counter each
        // test from a database an earlier test's pushes still hold open.
        static int testNumber = 0;
        // Kept before the name is changed, because TearDown has to put it back for whatever runs
        // next in this process.
        m_previousName = QCoreApplication::applicationName();
        // The database path depends on the application name and on test mode, so both have to be
        // set before the path is asked for and before the container opens anything.
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_campaign_providers_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++testNumber));
        QStandardPaths::setTestModeEnabled(true);
        // Removes a file that an interrupted run with the same process id may have left behind;
        // its rows would upset the counts.
        QFile::remove(AppDatabase::defaultPath());
        awaitTask(initializeBackendClient(*container, TestHttpServer::refusingUrl(), QStringLiteral("key"),
                                          s_store));
    }
    void TearDown() override
    {
        // The order matters. The container goes first, so its providers are shut down before their
        // files are deleted. The folder is removed while the test name and test mode still apply,
        // since both are part of its path; resetting them earlier would delete a different folder.
        container->dispose();
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

    // Replaces the whole session, so nothing of the previous one remains. Without the last
    // argument the session has no technician name, which is what the failing technician case
    // needs.
    void signIn(AppRole role, const QString &company, std::optional<QString> technicianName = std::nullopt)
    {
        AppSession session;
        session.role = role;
        session.companyCode = company;
        session.technicianName = technicianName;
        container->notifier(sessionProvider).setState(session);
    }
    // Returns the new campaign's id for either repository. With the cloud out of reach a create
    // can save the row here and still throw; that exception carries the id, so it counts as
    // success. Any other exception goes on to the test and fails it.
    template <typename Repository, typename Request> static qint64 create(Repository &repo, Request request)
    {
        try {
            return awaitTask(repo.create(std::move(request)));
        } catch (const CloudSyncFailedException &savedHere) {
            return savedHere.campaignId();
        }
    }
    qint64 adulticide(const QString &company, const QString &technician, qint64 clientId)
    {
        return create(*container->read(adulticideRepositoryProvider),
                      AdulticideRepository::CreateRequest{.assignedTechnician = technician,
                                                          .clientId = clientId,
                                                          .companyCode = company,
                                                          .name = QStringLiteral("Zanzare ") + company});
    }
    qint64 larvicide(const QString &company, const QString &technician, qint64 clientId)
    {
        return create(*container->read(larvicideRepositoryProvider),
                      LarvicideRepository::CreateRequest{.assignedTechnician = technician,
                                                         .clientId = clientId,
                                                         .companyCode = company,
                                                         .name = QStringLiteral("Tombini ") + company});
    }
    // The ids of the list a provider holds once it satisfies the check.
    template <typename P> QSet<qint64> idsOnceSettled(const P &provider, qsizetype count)
    {
        // Cleared on each pass, so ids from an earlier list do not mix with the current one. Data
        // is required as well as the count: with a count of 0, a provider still loading would
        // otherwise pass at once. If the wait runs out, the check fails and the last ids seen are
        // returned. A matching size ends the wait, so callers that care which rows they got
        // compare the ids too.
        QSet<qint64> ids;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto value = container->read(provider);
            ids.clear();
            if (value.hasData()) {
                for (const auto &row : value.value()) {
                    ids.insert(row.id);
                }
            }
            return value.hasData() && ids.size() == count;
        }));
        return ids;
    }

    // Shared by all tests of this class and outlives each container, which is handed a reference
    // to it.
    static inline FakeCredentialStore s_store;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();

private:
    QString m_previousName;
};

} // namespace

TEST_F(CampaignProvidersTest, CompanyListsFollowTheSignedInCompany)
{
    signIn(AppRole::office, QStringLiteral("ALFA"));
    const qint64 alfaAdulticide = adulticide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 1);
    const qint64 alfaLarvicide = larvicide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 1);
    const qint64 betaAdulticide = adulticide(QStringLiteral("BETA"), QStringLiteral("Anna"), 2);
    const qint64 betaLarvicide = larvicide(QStringLiteral("BETA"), QStringLiteral("Anna"), 2);
    // Watched while the company changes, as a shown screen would.
    auto keepAdulticide = container->listen(allAdulticideCampaignsProvider, [](const auto &) {});
    auto keepLarvicide = container->listen(allLarvicideCampaignsProvider, [](const auto &) {});

    // Two campaigns of this kind are stored, one for each company, so a list that ignored the
    // company would hold two ids and never settle at one.
    EXPECT_EQ(idsOnceSettled(allAdulticideCampaignsProvider, 1), QSet<qint64>{alfaAdulticide});
    EXPECT_EQ(idsOnceSettled(allLarvicideCampaignsProvider, 1), QSet<qint64>{alfaLarvicide});

    // Signing out in between takes the watched lists through a state without a company before the
    // next one arrives.
    container->notifier(sessionProvider).setState(std::nullopt);
    signIn(AppRole::office, QStringLiteral("BETA"));
    // Both companies have one campaign of each kind, so the count cannot tell them apart; only the
    // id shows that the list has switched.
    EXPECT_EQ(idsOnceSettled(allAdulticideCampaignsProvider, 1), QSet<qint64>{betaAdulticide});
    EXPECT_EQ(idsOnceSettled(allLarvicideCampaignsProvider, 1), QSet<qint64>{betaLarvicide});
}

TEST_F(CampaignProvidersTest, TechnicianListsNeedATechnicianNameAndMatchItExactly)
{
    // Created before anyone signs in: the company and the technician come from the request and not
    // from the session.
    const qint64 mine = adulticide(QStringLiteral("ALFA"), QStringLiteral("Luca Verdi"), 1);
    const qint64 mineLarvicide = larvicide(QStringLiteral("ALFA"), QStringLiteral("Luca Verdi"), 1);

    // The cases share one container and run in order, so the later ones also show that the lists
    // recover from the earlier error once a named technician signs in.
    const struct {
        const char *what;
        std::optional<AppRole> role;
        std::optional<QString> name;
        bool fails;
        qsizetype count;
    } cases[] = {
        {"nobody signed in", std::nullopt, std::nullopt, true, 0},
        {"a technician session without a name", AppRole::technician, std::nullopt, true, 0},
        {"the name in another letter case", AppRole::technician, QStringLiteral("luca verdi"), false, 0},
        {"the technician", AppRole::technician, QStringLiteral("Luca Verdi"), false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.role) {
            signIn(*c.role, QStringLiteral("ALFA"), c.name);
        } else {
            container->notifier(sessionProvider).setState(std::nullopt);
        }
        if (c.fails) {
            // Waits until both lists have failed, since they need not do so in the same pass of
            // the event loop.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return container->read(technicianAdulticideCampaignsProvider).hasError() &&
                       container->read(technicianLarvicideCampaignsProvider).hasError();
            }));
            // The provider holds its error as an exception pointer, and rethrowing it is the way
            // to check its type.
            EXPECT_THROW(
                std::rethrow_exception(container->read(technicianAdulticideCampaignsProvider).error()),
                NoTechnicianSessionError);
            continue;
        }
        const QSet<qint64> adulticideIds = idsOnceSettled(technicianAdulticideCampaignsProvider, c.count);
        const QSet<qint64> larvicideIds = idsOnceSettled(technicianLarvicideCampaignsProvider, c.count);
        // With a count of 0 the helper has already shown that the lists are loaded and empty. A
        // name in another letter case is therefore no error, just a list without matches.
        if (c.count == 1) {
            EXPECT_EQ(adulticideIds, QSet<qint64>{mine});
            EXPECT_EQ(larvicideIds, QSet<qint64>{mineLarvicide});
        }
    }
}

TEST_F(CampaignProvidersTest, AClientSeesEveryLarvicideCampaignButOnlyApprovedAdulticideOnes)
{
    signIn(AppRole::client, QStringLiteral("ALFA"));
    // One larvicide campaign stays open and the other is closed below, so the client's list is
    // checked with both states.
    const qint64 draft = larvicide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 5);
    const qint64 closed = larvicide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 5);
    awaitTask(container->read(larvicideRepositoryProvider)->closeCampaign(closed));
    const qint64 pending = adulticide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 5);
    awaitTask(container->read(adulticideRepositoryProvider)->stopAndSave(pending));

    // The parentheses around the expected set are needed: the preprocessor would take the comma
    // between the braces as the start of another macro argument.
    EXPECT_EQ(idsOnceSettled(clientLarvicideCampaignsProvider(5), 2), (QSet<qint64>{draft, closed}));
    EXPECT_EQ(idsOnceSettled(clientAdulticideCampaignsProvider(5), 0), QSet<qint64>());

    awaitTask(container->read(adulticideRepositoryProvider)->approve(pending));
    // The same family member that was empty a moment ago now has to show the campaign, while the
    // member for client 6 stays empty.
    EXPECT_EQ(idsOnceSettled(clientAdulticideCampaignsProvider(5), 1), QSet<qint64>{pending});
    EXPECT_EQ(idsOnceSettled(clientAdulticideCampaignsProvider(6), 0), QSet<qint64>());

    // Points of a campaign through its family member.
    awaitTask(container->read(larvicideRepositoryProvider)->addPoint(draft, 45, 9, true));
    EXPECT_EQ(idsOnceSettled(larvicidePointsProvider(draft), 1).size(), 1);
}

TEST_F(CampaignProvidersTest, OneCampaignIsGoneAfterItsDeletionAndBackAfterAPull)
{
    signIn(AppRole::office, QStringLiteral("ALFA"));
    const qint64 id = adulticide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 1);
    // Reads the provider anew at each call. There are two things to tell apart in the result:
    // whether the row has been looked up at all, and whether the lookup found one.
    const auto campaign = [&] { return container->read(adulticideCampaignProvider(id)); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return campaign().hasData() && campaign().value().has_value(); }));
    // Copied before the deletion, because the same row is written back afterwards to play the part
    // of the pull.
    const AdulticideCampaign stored = *campaign().value();

    awaitTask(container->read(adulticideRepositoryProvider)->remove(id));
    // A deleted campaign has to end as loaded data without a row; an error or an endless loading
    // state would not pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return campaign().hasData() && !campaign().value().has_value(); }));

    // A pull writes the cloud's row back by id.
    awaitTask(container->read(appDatabaseProvider)->insertOrUpdate(stored));
    // Compares the whole row, so each column must come back as it was and not just the id.
    EXPECT_TRUE(QTest::qWaitFor([&] { return campaign().hasData() && campaign().value() == stored; }));

    // The same for a larvicide campaign.
    const qint64 larvicideId = larvicide(QStringLiteral("ALFA"), QStringLiteral("Luca"), 1);
    const auto larvicideCampaign = [&] { return container->read(larvicideCampaignProvider(larvicideId)); };
    // Here the optional itself is the condition: it is true once a row is present, whatever the
    // row contains.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return larvicideCampaign().hasData() && larvicideCampaign().value(); }));
    awaitTask(container->read(larvicideRepositoryProvider)->remove(larvicideId));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return larvicideCampaign().hasData() && !larvicideCampaign().value(); }));
}
