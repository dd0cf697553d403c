// The database provider: one database per container, closed with the
// container, and watch streams followed through a StreamProvider.
#include "core/database/app_database_provider.h"
#include "core/providers/stream_provider.h"
#include "database_test_support.h"

#include <QStandardPaths>

namespace {

// Follows the container's own database, so a write made through appDatabaseProvider in the same
// container reaches this query.
inline const StreamProvider<QList<PendingPush>> queuedPushesProvider([](Ref ref) {
    auto db = ref.watch(appDatabaseProvider);
    return db->select(db->pendingPushes()).watch();
});

class AppDatabaseProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode sends the documents directory to a scratch location; the
        // process id keeps test processes that run in parallel apart.
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_provider_test_%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        // Asked for only after the name and test mode are set, so the path is the scratch one. A
        // file left by an earlier run would break the empty-table check.
        QFile::remove(AppDatabase::defaultPath());
    }
    void TearDown() override
    {
        // Must come before the two resets below, or the path would no longer be resolved in test
        // mode and could name a real database.
        QFile::remove(AppDatabase::defaultPath());
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }

private:
    QString m_previousName;
};

} // namespace

TEST_F(AppDatabaseProviderTest, OneDatabasePerContainerClosedOnDispose)
{
    auto container = std::make_unique<ProviderContainer>();
    auto first = container->read(appDatabaseProvider);
    auto second = container->read(appDatabaseProvider);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FALSE(first->isClosed());

    // The test still holds both handles here, so the closing comes from dispose and not from the
    // last handle going away.
    container->dispose();
    EXPECT_TRUE(first->isClosed());
}

TEST_F(AppDatabaseProviderTest, StreamProviderReEmitsAfterAWrite)
{
    ProviderContainer container;
    QList<AsyncValue<QList<PendingPush>>> seen;
    auto sub = container.listen(queuedPushesProvider,
                                [&](const AsyncValue<QList<PendingPush>> &next) { seen.append(next); });

    auto current = [&] { return container.read(queuedPushesProvider); };

    // The wait runs the event loop so that the first result can arrive; value() is read only once
    // there is one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return current().hasValue(); }, 10000));
    EXPECT_TRUE(current().value().isEmpty());

    auto db = container.read(appDatabaseProvider);
    awaitTask(db->insert(PendingPushesCompanion::insert("clients", 42, "{}")));

    // The list goes from 0 rows to 1 without a new query being asked for here. Stopping on failure
    // keeps front() off an empty list.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return current().hasValue() && current().value().size() == 1; }, 10000));
    EXPECT_EQ(current().value().front().recordId, 42);
}
