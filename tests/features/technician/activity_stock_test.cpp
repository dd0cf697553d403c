// Activities, custom activities and stock: sequences of taps with the stock
// and the movements after each step, overlapping taps, and what reaches the
// push queue.
#include "field_work_world.h"

#include "core/database/custom_activity_row_id.h"
#include "support/fake_clock.h"

using namespace field_work_testing;

namespace {

const QString kRat = QStringLiteral("ART-RAT-01");      // default of derattizzazione: dose 10, stock 100
const QString kRat2 = QStringLiteral("ART-RAT-02");     // another product: dose 4, stock 40
const QString kVar = QStringLiteral("ART-VAR-01");      // default of altro: dose 50, stock 30
const QString kNoStock = QStringLiteral("ART-NOSTOCK"); // in the catalogue, no stock row: dose 7
const QString kUnknown = QStringLiteral("ART-UNKNOWN"); // not in the catalogue

const TechnicianActivityType kRodents = TechnicianActivityType::derattizzazione;
const QString kRodentReason = QStringLiteral("Attività: Derattizzazione");
// The row of a custom activity is found by intervention and type id, so this value stays the same
// while the tests change the name.
const qint64 kCustomType = 7;

using Operation = std::function<QCoro::Task<void>(InterventionRepository &, qint64 interventionId)>;

// Only describes the tap; nothing runs until a test calls the result with a repository and an id,
// which do not exist yet while the tables are built. The arguments are captured by value because
// they must outlive this call.
Operation toggle(bool completed, std::optional<QString> note = std::nullopt,
                 TechnicianActivityType type = kRodents)
{
    return [=](InterventionRepository &repo, qint64 id) {
        return repo.toggleActivity(id, type, completed, note);
    };
}
// Fixed to the rodent activity, the same one toggle() uses by default, so the two can be combined
// in one sequence.
Operation chooseArticle(QString code)
{
    return
        [=](InterventionRepository &repo, qint64 id) { return repo.setActivityArticle(id, kRodents, code); };
}
// Passes kRat2 each time, so a custom activity marked as done takes its dose of 4: 40 becomes 36.
Operation toggleCustom(QString name, bool completed)
{
    return [=](InterventionRepository &repo, qint64 id) {
        return repo.toggleCustomActivity(id, kCustomType, name, kRat2, completed, std::nullopt);
    };
}
Operation chooseCustomArticle(QString name, QString code)
{
    return [=](InterventionRepository &repo, qint64 id) {
        return repo.setCustomActivityArticle(id, kCustomType, name, code);
    };
}

// One tap and the complete state expected after it, not only what the tap changed.
struct Step {
    const char *what;
    Operation run;
    // Quantity on hand after the step, per article (none: no stock row).
    QMap<QString, std::optional<double>> stock;
    // The intervention's movements after the step, newest first.
    QList<MovementView> movements;
};

// The steps run in order in one world, so each starts from what the steps before it left behind.
struct Sequence {
    const char *name;
    QList<Step> steps;
};

// Must agree with the quantities in addCatalogue(). kUnknown is left out, as it has no article and
// no stock.
const QMap<QString, std::optional<double>> kInitialStock{
    {kRat, 100.0}, {kRat2, 40.0}, {kVar, 30.0}, {kNoStock, std::nullopt}};

// Starts from the initial stock and not from the step before. After a swap, stock({{kRat2, 36.0}})
// therefore also demands that kRat is back at 100, and stock({}) means that everything is back
// where it began.
QMap<QString, std::optional<double>>
stock(std::initializer_list<std::pair<const QString, std::optional<double>>> changed)
{
    QMap<QString, std::optional<double>> result = kInitialStock;
    for (const auto &[code, quantity] : changed) {
        result.insert(code, quantity);
    }
    return result;
}

class ActivityStockTest : public ::testing::Test {
protected:
    // The two numbers are the dose and the quantity on hand. Without the second one the article
    // gets no stock row, which is what kNoStock is for.
    static void addCatalogue(FieldWorkWorld &world)
    {
        world.addArticle(kRat, 10, 100);
        world.addArticle(kRat2, 4, 40);
        world.addArticle(kVar, 50, 30);
        world.addArticle(kNoStock, 7);
    }

    // Built before the worlds the tests create and destroyed after them. It moves only when a test
    // advances it, so completion times can be compared exactly.
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0))};
};

} // namespace

TEST_F(ActivityStockTest, SequencesOfTapsKeepStockAndMovementsInStep)
{
    // Also expected after the activity was renamed: the row keeps the name it was created with,
    // and the movement's reason is made from that one, not from the name passed with the later
    // tap.
    const QString customReason = QStringLiteral("Attività personalizzata: Cappe");
    // A swap on a done activity shows the arithmetic. Done takes 10 from kRat (100 to 90); the
    // swap gives them back (100) and takes 4 from kRat2 (40 to 36). The old movement disappears
    // and no opposite one is added, so one movement is left, and none after undoing.
    const QList<Sequence> sequences = {
        {"done twice discharges once",
         {{"done", toggle(true), stock({{kRat, 90.0}}), {{kRat, 10, kRodentReason}}},
          {"done again, with a note",
           toggle(true, "ok"),
           stock({{kRat, 90.0}}),
           {{kRat, 10, kRodentReason}}}}},
        {"done, undone, done",
         {{"done", toggle(true), stock({{kRat, 90.0}}), {{kRat, 10, kRodentReason}}},
          {"undone", toggle(false), stock({}), {}},
          {"done", toggle(true), stock({{kRat, 90.0}}), {{kRat, 10, kRodentReason}}}}},
        {"a note alone changes no stock", {{"note, not done", toggle(false, "solo nota"), stock({}), {}}}},
        {"product swap on a done activity, then the same product again",
         {{"done", toggle(true), stock({{kRat, 90.0}}), {{kRat, 10, kRodentReason}}},
          {"swap", chooseArticle(kRat2), stock({{kRat2, 36.0}}), {{kRat2, 4, kRodentReason}}},
          {"same again", chooseArticle(kRat2), stock({{kRat2, 36.0}}), {{kRat2, 4, kRodentReason}}},
          {"undone", toggle(false), stock({}), {}}}},
        {"a product chosen before done is only remembered",
         {{"choose", chooseArticle(kRat2), stock({}), {}},
          {"done", toggle(true), stock({{kRat2, 36.0}}), {{kRat2, 4, kRodentReason}}}}},
        {"an article outside the catalogue discharges nothing",
         {{"choose", chooseArticle(kUnknown), stock({}), {}},
          {"done", toggle(true), stock({}), {}},
          {"undone without a movement", toggle(false), stock({}), {}}}},
        {"no stock row: the movement is recorded all the same",
         {{"choose", chooseArticle(kNoStock), stock({}), {}},
          {"done", toggle(true), stock({}), {{kNoStock, 7, kRodentReason}}}}},
        {"30 - 50 = -20",
         {{"altro done",
           toggle(true, std::nullopt, TechnicianActivityType::altro),
           stock({{kVar, -20.0}}),
           {{kVar, 50, QStringLiteral("Attività: Altro")}}}}},
        {"custom activity: done, renamed type, undone",
         {{"done", toggleCustom("Cappe", true), stock({{kRat2, 36.0}}), {{kRat2, 4, customReason}}},
          {"undone under the new name", toggleCustom("Cappe e filtri", false), stock({}), {}},
          {"done under the new name",
           toggleCustom("Cappe e filtri", true),
           stock({{kRat2, 36.0}}),
           {{kRat2, 4, customReason}}}}},
        {"custom activity: product swap",
         {{"done", toggleCustom("Cappe", true), stock({{kRat2, 36.0}}), {{kRat2, 4, customReason}}},
          {"swap", chooseCustomArticle("Cappe", kRat), stock({{kRat, 90.0}}), {{kRat, 10, customReason}}}}},
    };
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // A new world for each sequence, so stock and movements left by one cannot reach the next.
        FieldWorkWorld world;
        addCatalogue(world);
        const qint64 id = world.addScheduledIntervention();
        for (const Step &step : sequence.steps) {
            SCOPED_TRACE(step.what);
            // Awaited to the end, so the steps do not overlap;
            // OverlappingTapsOnOneActivityDischargeOnce covers that case.
            awaitTask(step.run(*world.repo, id));
            // Goes through the unchanged articles too, so a discharge from the wrong product is
            // noticed.
            for (auto it = step.stock.begin(); it != step.stock.end(); ++it) {
                EXPECT_EQ(world.stockOf(it.key()), it.value()) << it.key().toStdString();
            }
            // The whole list is compared, so a movement left over or recorded twice fails as well.
            EXPECT_EQ(world.movementViewsOf(id), step.movements);
        }
        // Comes before the errors are read, so that work still running after the last tap can
        // report its own.
        world.settle();
        EXPECT_EQ(world.uncaughtErrors, QStringList());
    }
}

TEST_F(ActivityStockTest, TheActivityRowKeepsItsFirstCompletionAndStoresTheDefaultArticle)
{
    FieldWorkWorld world;
    addCatalogue(world);
    const qint64 id = world.addScheduledIntervention();
    const QDateTime firstDone = clock.now();

    awaitTask(world.repo->toggleActivity(id, kRodents, true, std::nullopt));
    InterventionActivity row = world.activity(id, kRodents);
    EXPECT_TRUE(row.completed);
    EXPECT_EQ(row.completedAt, firstDone);
    // No article was ever chosen: marking the activity as done writes the default product into the
    // row.
    EXPECT_EQ(row.selectedArticleCode, kRat);
    EXPECT_EQ(row.note, std::nullopt);

    // Moves the clock on by ten minutes, so a second tap that stamped the time anew would show up
    // below.
    clock.advanceSecs(600);
    awaitTask(world.repo->toggleActivity(id, kRodents, true, QStringLiteral("esche sostituite")));
    row = world.activity(id, kRodents);
    // Marking a done activity as done again stores the new note and leaves the first completion
    // time alone.
    EXPECT_EQ(row.completedAt, firstDone);
    EXPECT_EQ(row.note, QStringLiteral("esche sostituite"));

    // Undone clears the moment and keeps the note when none is given.
    awaitTask(world.repo->toggleActivity(id, kRodents, false, std::nullopt));
    row = world.activity(id, kRodents);
    EXPECT_FALSE(row.completed);
    EXPECT_EQ(row.completedAt, std::nullopt);
    EXPECT_EQ(row.note, QStringLiteral("esche sostituite"));

    // The row, the stock row and the movement were pushed; the undone
    // movement's cloud deletion is queued and its queued push dropped.
    EXPECT_TRUE(world.waitForPush("intervention_activities", row.id));
    // The deletion may be queued after the tap itself has finished, so the test waits for it
    // before taking the first entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.queuedDeletions().size() == 1; }, 5000));
    const PendingDeletion deletion = world.queuedDeletions().first();
    EXPECT_EQ(deletion.targetTableName, "warehouse_movements");
    EXPECT_EQ(deletion.companyCode, kCompany);
    world.settle();
    // A push left in the queue would send a movement that no longer exists on the device, next to
    // the request to delete it.
    EXPECT_FALSE(world.queuedPushes("warehouse_movements").contains(deletion.remoteRecordId));
    // The entry for the stock row holds the quantity after the undo, 100 - 10 + 10 = 100, and not
    // the 90 in between.
    EXPECT_EQ(
        world.queuedPushes("warehouse_stock_items").value(world.stockIdOf(kRat)).value("quantity_on_hand"),
        100.0);
    // The same holds for the activity: its queued entry shows the last state, not done.
    EXPECT_EQ(world.queuedPushes("intervention_activities").value(row.id).value("completed").toBool(), false);
}

TEST_F(ActivityStockTest, OverlappingTapsOnOneActivityDischargeOnce)
{
    // The result must be the one the taps give when run one after another. For a done tap with a
    // product change that is kRat back at 100 and kRat2 at 36, with a single movement. Had both
    // taps worked from the same old state, the dose could be taken twice or from the wrong
    // product.
    const struct {
        const char *name;
        QList<Operation> taps;
        std::optional<double> ratStock;
        std::optional<double> rat2Stock;
        QList<MovementView> movements;
    } cases[] = {
        {"two done taps", {toggle(true), toggle(true)}, 90.0, 40.0, {{kRat, 10, kRodentReason}}},
        {"done, undone, done at once",
         {toggle(true), toggle(false), toggle(true)},
         90.0,
         40.0,
         {{kRat, 10, kRodentReason}}},
        {"done and a product change at once",
         {toggle(true), chooseArticle(kRat2)},
         100.0,
         36.0,
         {{kRat2, 4, kRodentReason}}},
        {"two custom done taps",
         {toggleCustom("Cappe", true), toggleCustom("Cappe", true)},
         100.0,
         36.0,
         {{kRat2, 4, QStringLiteral("Attività personalizzata: Cappe")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorkWorld world;
        addCatalogue(world);
        const qint64 id = world.addScheduledIntervention();
        // Every tap starts before the one before it has finished.
        std::vector<QCoro::Task<void>> running;
        for (const Operation &tap : c.taps) {
            // The tasks are kept, because dropping them would leave nothing to wait for.
            running.push_back(tap(*world.repo, id));
        }
        // All must have finished before the stock is read. A QCoro task can only be moved, hence
        // the reference and std::move.
        for (auto &task : running) {
            awaitTask(std::move(task));
        }
        EXPECT_EQ(world.stockOf(kRat), c.ratStock);
        EXPECT_EQ(world.stockOf(kRat2), c.rat2Stock);
        EXPECT_EQ(world.movementViewsOf(id), c.movements);
    }
}

TEST_F(ActivityStockTest, CustomActivityRowsAreTheSameOnEveryDevice)
{
    // Two devices record the same custom activity offline: the same row id.
    FieldWorkWorld first, second;
    const qint64 id = first.addScheduledIntervention();
    // The intervention is copied with its id, as the row id of the custom activity is computed
    // from it.
    second.addIntervention(first.rowById<InterventionsTable>(id));
    awaitTask(first.repo->toggleCustomActivity(id, kCustomType, "Cappe", std::nullopt, true, std::nullopt));
    // Differs from the first device in state and note, which must not influence the row id.
    awaitTask(second.repo->toggleCustomActivity(id, kCustomType, "Cappe", std::nullopt, false, "nota"));
    // Computed from the intervention and the type alone. Neither the name nor the device goes in,
    // so both devices arrive at the same id without talking to each other.
    const qint64 rowId = customActivityRowId(id, kCustomType);
    // value(0) gives a default row when the table is empty, so a missing row fails the comparison
    // without an index out of range.
    EXPECT_EQ(first.allRows<InterventionCustomActivitiesTable>().value(0).id, rowId);
    EXPECT_EQ(second.allRows<InterventionCustomActivitiesTable>().value(0).id, rowId);
    EXPECT_TRUE(first.waitForPush("intervention_custom_activities", rowId));
    EXPECT_TRUE(second.waitForPush("intervention_custom_activities", rowId));

    // The other device's row arrives here first (as a pull writes it): the
    // local action keeps it, with its stored name, and adds no second row.
    FieldWorkWorld third;
    third.addArticle(kRat2, 4, 40);
    const qint64 other = third.addScheduledIntervention();
    // The id is given explicitly and is the one the local tap will compute, which lets that tap
    // find this row.
    awaitTask(third.db->insert(InterventionCustomActivitiesCompanion::insert(
        other, kCustomType, "Nome dell'altro dispositivo", {.id = customActivityRowId(other, kCustomType)})));
    awaitTask(third.repo->toggleCustomActivity(other, kCustomType, "Nome locale", kRat2, true, std::nullopt));
    const QList<InterventionCustomActivity> rows = third.allRows<InterventionCustomActivitiesTable>();
    // Fatal, because rows[0] is read next and would be out of range in an empty list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, "Nome dell'altro dispositivo");
    // The stored name is kept, yet the tap itself still takes effect on the row.
    EXPECT_TRUE(rows[0].completed);
    // The reason is made from the stored name too, so it matches the row and not the name typed on
    // this device.
    EXPECT_EQ(third.movementViewsOf(other),
              (QList<MovementView>{
                  {kRat2, 4, QStringLiteral("Attività personalizzata: Nome dell'altro dispositivo")}}));
}

TEST_F(ActivityStockTest, MissingRowsFailWithoutWritingAnything)
{
    FieldWorkWorld world;
    // kRat needs its catalogue entry: an article outside the catalogue discharges nothing, and the
    // last call below would not get as far as the discharge.
    addCatalogue(world);
    // An intervention without activity rows.
    const qint64 bare = world.addIntervention({.assignedTechnician = kTechnician});
    // The task carries the exception, which comes out when it is awaited; the await therefore
    // stands inside EXPECT_THROW.
    EXPECT_THROW(awaitTask(world.repo->toggleActivity(bare, kRodents, true, std::nullopt)), SqlError);
    EXPECT_THROW(awaitTask(world.repo->setActivityArticle(bare, kRodents, kRat2)), SqlError);
    // A custom activity of an intervention that is not here: its row is
    // created, then the discharge finds no intervention; all of it is undone.
    EXPECT_THROW(
        awaitTask(world.repo->toggleCustomActivity(9999, kCustomType, "Cappe", kRat, true, std::nullopt)),
        SqlError);
    // The row created before the failure must be gone as well: creating it and discharging the
    // stock succeed or fail together.
    EXPECT_TRUE(world.allRows<InterventionCustomActivitiesTable>().isEmpty());
    EXPECT_EQ(world.stockOf(kRat), 100.0);
    // The three calls share one world, so this covers all of them: none may leave a movement
    // behind.
    EXPECT_TRUE(world.allRows<WarehouseMovementsTable>().isEmpty());
}
