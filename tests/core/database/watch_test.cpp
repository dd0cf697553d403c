// Watch streams: a query emits when listened to and again after every write
// that touches a table it reads (typed, raw or batched), not after writes
// elsewhere; bursts give one re-run; nothing runs without listeners; a typed
// select of one table re-reads only the rows a write changed and patches its
// result into the same list a whole run gives.
#include "database_test_support.h"

namespace {

// The tests attach a recorder to a query's watch stream, wait for a first result, write through
// the database, then compare the number of emissions and the newest list with what the write
// should cause. Waiting for that first result fixes the baseline, so later counts measure the
// writes alone. Settling after a write lets a pending re-run arrive, which gives an expectation of
// no emission its meaning. Steps in a table share one database and build on the rows left by the
// steps before.
class WatchTest : public DatabaseFixture {
protected:
    // The leading :: selects the free function. A bare settle(db) would find this member, which
    // takes no argument, and would not compile.
    void settle() { ::settle(db); }

};

TEST_F(WatchTest, ReEmitsAfterEveryKindOfWriteToItsTableOnly)
{
    StreamRecorder<QList<PendingPush>> watched(db.select(t).orderBy({t.recordId.asc()}).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    EXPECT_TRUE(watched.values.last().isEmpty());

    PendingPushesCompanion retry;
    retry.retryCount = 1;
    struct Step {
        const char *name;
        std::function<void()> write;
        bool reEmits;
        // The record ids expected after this step, which depend on the steps before it: reordering
        // or removing a step changes the lists that follow.
        QList<qint64> recordIds;
    };
    const Step steps[] = {
        {"insert", [&] { awaitTask(db.insert(PendingPushesCompanion::insert("clients", 1, "{}"))); }, true, {1}},
        {"unrelated insert", [&] { awaitTask(db.insert(PendingDeletionsCompanion::insert("DEMO", "clients", 1))); },
         false, {1}},
        {"update", [&] { awaitTask(db.update(retry, t.recordId.equals(1))); }, true, {1}},
        {"raw insert",
         [&] {
             awaitTask(db.customStatement(
                 "INSERT INTO pending_pushes (target_table_name, record_id, payload_json) VALUES (?, ?, ?)",
                 {QString("tickets"), qint64(2), QString("{}")}));
         },
         true, {1, 2}},
        // Whatever the text looks like, SQLite says which table it writes.
        {"raw insert behind a comment and WITH",
         [&] {
             // The statement opens with a comment and a CTE, so its first word is not INSERT. The
             // CTE yields x = 3, which becomes the new record id.
             awaitTask(db.customStatement("-- note\nWITH n(x) AS (SELECT 3) INSERT INTO pending_pushes "
                                          "(target_table_name, record_id, payload_json) SELECT 'tickets', x, '{}' "
                                          "FROM n"));
         },
         true, {1, 2, 3}},
        {"raw write elsewhere",
         [&] { awaitTask(db.customStatement("DELETE FROM pending_deletions")); }, false,
         {1, 2, 3}},
        {"raw read", [&] { awaitTask(db.customSelect("SELECT * FROM pending_pushes")); }, false, {1, 2, 3}},
        {"batch", [&] { awaitTask(db.batch([&](Batch &b) { b.deleteWhere(t, t.recordId.equals(2)); })); }, true,
         {1, 3}},
        {"delete", [&] { awaitTask(db.deleteWhere(t, t.recordId.equals(1))); }, true, {3}},
        {"raw delete of every row", [&] { awaitTask(db.customStatement("DELETE FROM pending_pushes")); }, true, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype before = watched.values.size();
        step.write();
        settle();
        EXPECT_EQ(watched.values.size(), before + (step.reEmits ? 1 : 0));
        // Without a re-emission last() is still the previous list, so a quiet step repeats the ids
        // of the step before.
        EXPECT_EQ(recordIdsOf(watched.values.last()), step.recordIds);
    }
    EXPECT_EQ(watched.values.last().isEmpty(), true);
    EXPECT_TRUE(watched.errors.isEmpty());
}

TEST_F(WatchTest, BurstOfWritesGivesOneReRun)
{
    StreamRecorder<QList<PendingPush>> watched(db.select(t).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    awaitTask(db.batch([](Batch &b) {
        for (qint64 i = 0; i < 20; ++i) {
            b.insert(PendingPushesCompanion::insert("clients", i, "{}"));
        }
    }));
    settle();
    // The empty starting list plus one list for the whole batch; an emission per insert would give
    // 21.
    EXPECT_EQ(watched.values.size(), 2);
    EXPECT_EQ(watched.values.last().size(), 20);
}

TEST_F(WatchTest, TransactionWritesAreAnnouncedAfterTheCommit)
{
    StreamRecorder<QList<PendingPush>> watched(db.select(t).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
        co_await tx.insert(PendingPushesCompanion::insert("clients", 1, "{}"));
        co_await tx.insert(PendingPushesCompanion::insert("clients", 2, "{}"));
    }));
    settle();
    // The starting list and one after the commit. An announcement for each insert would make
    // three.
    EXPECT_EQ(watched.values.size(), 2);
    EXPECT_EQ(watched.values.last().size(), 2);
}

TEST_F(WatchTest, RunsOnlyWhileListenedAndAgainWhenListenedAgain)
{
    const auto stream = db.select(t).watch();
    StatementRecorder recorder;
    awaitTask(db.insert(PendingPushesCompanion::insert("clients", 1, "{}")));
    settle();
    for (const auto &[thread, sql] : recorder.statements()) {
        EXPECT_FALSE(sql.startsWith("SELECT \"pending_pushes\".")) << "ran without listeners";
    }

    {
        // The block ends this recorder's life before the next insert, so that write happens with
        // nobody listening.
        StreamRecorder<QList<PendingPush>> first(stream);
        ASSERT_TRUE(first.waitForCount(1));
        EXPECT_EQ(first.values.last().size(), 1);
    }
    awaitTask(db.insert(PendingPushesCompanion::insert("clients", 2, "{}")));
    StreamRecorder<QList<PendingPush>> again(stream);
    ASSERT_TRUE(again.waitForCount(1));
    // Two rows show that listening again reads the table afresh instead of replaying the one-row
    // list seen earlier.
    EXPECT_EQ(again.values.last().size(), 2);
}

TEST_F(WatchTest, ReadFailureReachesTheListenerAsAnError)
{
    const PendingUploadsTable u = db.pendingUploads();
    StreamRecorder<QList<PendingUpload>> watched(db.select(u).watch());
    ASSERT_TRUE(watched.waitForCount(1));
    awaitTask(db.insert(PendingUploadsCompanion::insert("DEMO", "signatures", "r", "l", "image/png")));
    // Raw SQL stores a status that the typed read rejects, and it also writes the watched table,
    // so the re-run meets the bad row.
    awaitTask(db.customStatement("UPDATE pending_uploads SET status = 'done'"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched.errors.isEmpty(); }));
    EXPECT_THROW(std::rethrow_exception(watched.errors.first()), DataReadException);
}

TEST_F(WatchTest, JoinedAndRawQueriesFollowEveryTableTheyRead)
{
    const PendingDeletionsTable d = db.pendingDeletions();
    StreamRecorder<QList<TypedResult>> joined(
        db.select(t).join({innerJoin(d, d.remoteRecordId.equalsColumn(t.recordId))}).watch());
    StreamRecorder<QList<SqlRow>> raw(
        db.watchCustomSelect("SELECT COUNT(*) AS n FROM pending_deletions"));
    ASSERT_TRUE(joined.waitForCount(1));
    ASSERT_TRUE(raw.waitForCount(1));

    awaitTask(db.insert(PendingPushesCompanion::insert("clients", 5, "{}")));
    settle();
    // The joined query emits again although no deletion matches record 5 yet: a write to one of
    // its tables is enough, even if the result stays empty.
    EXPECT_EQ(joined.values.size(), 2);
    EXPECT_EQ(raw.values.size(), 1);

    // This deletion completes the pair for record 5, and both queries read its table, so both move
    // on by one.
    awaitTask(db.insert(PendingDeletionsCompanion::insert("DEMO", "clients", 5)));
    settle();
    EXPECT_EQ(joined.values.size(), 3);
    EXPECT_EQ(joined.values.last().size(), 1);
    EXPECT_EQ(raw.values.size(), 2);
    EXPECT_EQ(raw.values.last().first()["n"], SqlValue(qint64(1)));
}

// The rows a write changed are read again alone and patched into the result;
// raw SQL runs the query whole. Either way the list is the one a whole run of
// the query gives, rows that tie on the ordering included.
TEST_F(WatchTest, PatchedResultsAreTheListsOfAWholeRun)
{
    const auto query = [&] {
        return db.select(t).where(t.retryCount.isSmallerThan(5)).orderBy({t.targetTableName.asc(), t.retryCount.desc()});
    };
    awaitTask(db.batch([](Batch &b) {
        // Retry counts run from 0 to 6, so rows with 5 or 6 start outside the condition. Record 5
        // gives 5 % 3 = 2 and 5 % 7 = 5: clients, outside. Record 3 gives 0 and 3: tickets,
        // inside.
        for (qint64 i = 0; i < 40; ++i) {
            b.insert(PendingPushesCompanion::insert(i % 3 ? "clients" : "tickets", i, "{}", {.retryCount = i % 7}));
        }
    }));
    StreamRecorder<QList<PendingPush>> watched(query().watch());
    ASSERT_TRUE(watched.waitForCount(1));

    const auto push = [&](const char *table, qint64 record, qint64 retries) {
        awaitTask(db.insert(PendingPushesCompanion::insert(table, record, "{}", {.retryCount = retries})));
    };
    const auto setRetries = [&](qint64 record, qint64 retries) {
        PendingPushesCompanion change;
        change.retryCount = retries;
        awaitTask(db.update(change, t.recordId.equals(record)));
    };
    // None means no select of the table was recorded, Patch a select limited to given row ids,
    // Whole one without that limit.
    enum class Path { None, Patch, Whole };
    // How the watch follows the write, and whether its result changes.
    struct Step {
        const char *name;
        std::function<void()> write;
        Path path;
        bool emits = true;
    };
    // Order matters here as well. Record 1 goes from 1 to 4 retries and moves within the list;
    // record 2 goes from 2 to 8 and leaves it; record 102 starts at 9, outside, and enters at 0. A
    // write outside the result still takes the patch path but emits nothing.
    const Step steps[] = {
        {"insert into the result", [&] { push("tickets", 100, 2); }, Path::Patch},
        {"insert that ties on the ordering", [&] { push("tickets", 101, 2); }, Path::Patch},
        {"insert outside the condition", [&] { push("clients", 102, 9); }, Path::Patch, false},
        {"update within the result", [&] { setRetries(1, 4); }, Path::Patch},
        {"update out of the result", [&] { setRetries(2, 8); }, Path::Patch},
        {"update into the result", [&] { setRetries(102, 0); }, Path::Patch},
        {"update that matches nothing", [&] { setRetries(999, 0); }, Path::None, false},
        {"delete", [&] { awaitTask(db.deleteWhere(t, t.recordId.equals(3))); }, Path::Patch},
        {"delete outside the result", [&] { awaitTask(db.deleteWhere(t, t.recordId.equals(5))); }, Path::Patch,
         false},
        {"batch", [&] {
             awaitTask(db.batch([](Batch &b) {
                 b.insert(PendingPushesCompanion::insert("clients", 103, "{}"));
                 b.deleteWhere(PendingPushesTable(), PendingPushesTable().recordId.equals(4));
             }));
         },
         Path::Patch},
        {"write in a transaction that rolls back",
         [&] {
             // Both writes complete before the throw, so it is the rollback that accounts for the
             // absence of a select and an emission.
             EXPECT_THROW(awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
                              co_await tx.insert(PendingPushesCompanion::insert("tickets", 104, "{}"));
                              co_await tx.deleteWhere(t, t.recordId.equals(6));
                              throw std::runtime_error("rolled back");
                          })),
                          std::runtime_error);
         },
         Path::None, false},
        {"write in a transaction that commits",
         [&] {
             // Record 6 is still there after the rollback. With 6 retries it lies outside the
             // condition, so the inserted row alone changes the list.
             awaitTask(db.transaction([&](DatabaseOps &tx) -> QCoro::Task<void> {
                 co_await tx.insert(PendingPushesCompanion::insert("tickets", 105, "{}"));
                 co_await tx.deleteWhere(t, t.recordId.equals(6));
             }));
         },
         Path::Patch},
        {"raw SQL",
         [&] { awaitTask(db.customStatement("UPDATE pending_pushes SET retry_count = 1 WHERE record_id < 10")); },
         Path::Whole},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype before = watched.values.size();
        Path path = Path::None;
        {
            // Alive from before the write until things have settled, so it sees this step's reads
            // and not those of the comparison query below.
            StatementRecorder recorder;
            step.write();
            settle();
            for (const auto &[thread, sql] : recorder.statements()) {
                if (sql.startsWith("SELECT \"pending_pushes\".")) {
                    path = sql.contains(".rowid IN (") ? Path::Patch : Path::Whole;
                }
            }
        }
        EXPECT_EQ(path, step.path);
        EXPECT_EQ(watched.values.size(), before + (step.emits ? 1 : 0));
        // This second watcher dies with the iteration. If it kept listening, its own re-reads
        // would be recorded in the next step and blur the path.
        StreamRecorder<QList<PendingPush>> whole(query().watch());
        ASSERT_TRUE(whole.waitForCount(1));
        // List equality covers order too, so a patched row placed differently among ties fails.
        EXPECT_EQ(watched.values.last(), whole.values.first());
    }
    EXPECT_TRUE(watched.errors.isEmpty());
}

} // namespace
