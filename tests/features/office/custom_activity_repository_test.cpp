// CustomActivityRepository: sort order, trimmed names, the article, archiving,
// the name check and the list.
#include "core/company_lists/custom_activity_repository.h"
#include "office_repository_fixture.h"
#include "support/fake_clock.h"

using namespace office_testing;

namespace {

// The tests create types through the repository and find them again by name, then use the id for
// updates, archiving and the name check. The clock is replaced for the whole fixture, so times of
// change can be compared exactly and move only when a test advances them.
class CustomActivityTest : public OfficeRepositoryTest {
protected:
    // Searches the rows of every company, archived ones included, for the exact stored name. A
    // name that was stored untrimmed would therefore not be found.
    CustomActivityType typeNamed(const QString &name)
    {
        for (const CustomActivityType &type : rows<CustomActivityTypesTable>()) {
            if (type.name == name) {
                return type;
            }
        }
        // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
        // and the caller goes on with an empty type.
        ADD_FAILURE() << "no type " << name.toStdString();
        return {};
    }

    FakeClock clock{QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::LocalTime)};
    std::shared_ptr<CustomActivityRepository> types =
        std::make_shared<CustomActivityRepository>(database, cloud);
};

} // namespace

TEST_F(CustomActivityTest, NewTypesGoAfterEveryTypeEverMadeWithTrimmedNames)
{
    awaitTask(types->create(kCompany, QStringLiteral("  Gel scarafaggi  "), QStringLiteral(" GEL-1 ")));
    awaitTask(types->create(kCompany, QStringLiteral("Trappole UV"), std::nullopt));
    awaitTask(types->create(QStringLiteral("OTHER"), QStringLiteral("Altrove"), std::nullopt));
    awaitTask(types->create(kCompany, QStringLiteral("Nidi"), std::nullopt));
    // Nidi holds place 3 when it is archived. The next type must not be given that place again.
    awaitTask(types->archive(typeNamed(QStringLiteral("Nidi")).id));
    awaitTask(types->create(kCompany, QStringLiteral("Dopo"), std::nullopt));

    const CustomActivityType gel = typeNamed(QStringLiteral("Gel scarafaggi"));
    // Each company counts for itself: Gel, Trappole UV, Nidi and Dopo get 1 to 4, while Altrove
    // starts again at 1 for the other company.
    EXPECT_EQ(gel.sortOrder, 1) << "the first type of a company";
    EXPECT_EQ(gel.defaultArticleCode, QStringLiteral(" GEL-1 ")) << "the article code is kept as given";
    EXPECT_FALSE(gel.archived);
    EXPECT_EQ(typeNamed(QStringLiteral("Trappole UV")).sortOrder, 2);
    EXPECT_EQ(typeNamed(QStringLiteral("Altrove")).sortOrder, 1);
    EXPECT_EQ(typeNamed(QStringLiteral("Nidi")).sortOrder, 3);
    EXPECT_EQ(typeNamed(QStringLiteral("Dopo")).sortOrder, 4) << "after the archived one";
    EXPECT_TRUE(queuedPush(QStringLiteral("custom_activity_types"), gel.id));

    StreamRecorder<QList<CustomActivityType>> listed(types->watch(kCompany));
    // The list is read with last(), which needs at least one element.
    ASSERT_TRUE(listed.waitForCount(1));
    QStringList names;
    for (const CustomActivityType &type : listed.values.last()) {
        names.append(type.name);
    }
    // The watched list follows the sort order and leaves out the archived type and the one of the
    // other company.
    EXPECT_EQ(names, (QStringList{"Gel scarafaggi", "Trappole UV", "Dopo"}));
}

TEST_F(CustomActivityTest, UpdateAndArchiveWriteOnlyTheirValuesAndTheTimeOfTheChange)
{
    awaitTask(types->create(kCompany, QStringLiteral("Gel"), QStringLiteral("GEL-1")));
    const CustomActivityType created = typeNamed(QStringLiteral("Gel"));

    // Without this step the time of creation and the time of the update would be equal, and a
    // missing write of updatedAt would go unnoticed.
    clock.advanceSecs(120);
    awaitTask(types->update(created.id, QStringLiteral("  Gel rinforzato "), QStringLiteral("GEL-2")));
    EXPECT_EQ(typeNamed(QStringLiteral("Gel rinforzato")).defaultArticleCode, QStringLiteral("GEL-2"));
    awaitTask(types->update(created.id, QStringLiteral("Gel rinforzato"), std::nullopt));
    CustomActivityType updated = typeNamed(QStringLiteral("Gel rinforzato"));
    EXPECT_EQ(updated.defaultArticleCode, std::nullopt) << "an update without article clears it";
    EXPECT_EQ(updated.updatedAt, clock.now());
    EXPECT_EQ(updated.sortOrder, created.sortOrder);
    EXPECT_EQ(updated.createdAt, created.createdAt);
    EXPECT_EQ(updated.companyCode, kCompany);

    // The second round archives a type that is already archived. The flag cannot show that
    // anything happened then, so the new time in the row and in the push has to.
    for (int time = 1; time <= 2; ++time) {
        clock.advanceSecs(60);
        awaitTask(types->archive(created.id));
        updated = typeNamed(QStringLiteral("Gel rinforzato"));
        EXPECT_TRUE(updated.archived);
        EXPECT_EQ(updated.updatedAt, clock.now()) << "archived again: " << time;
        // Only the part up to the second is compared, so fractions or a zone after it do not
        // matter. The rounds end at 09:03 and 09:04, which keeps the second from being satisfied
        // by the first one's push.
        const QString changedAt = clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        EXPECT_TRUE(
            queuedPush(QStringLiteral("custom_activity_types"), created.id, [&](const QJsonObject &payload) {
                return payload.value("archived") == true &&
                       payload.value("updated_at").toString().startsWith(changedAt);
            }));
    }

    // Unknown ids must complete without an error and without creating a row.
    awaitTask(types->update(999, QStringLiteral("Nessuno"), QStringLiteral("X")));
    awaitTask(types->archive(999));
    EXPECT_EQ(rows<CustomActivityTypesTable>().size(), 1);
    // The queue still holds the pushes of the real type, so its entries are searched for the id
    // instead of expecting it to be empty.
    for (const PendingPush &push : rows<PendingPushesTable>()) {
        EXPECT_NE(push.recordId, 999) << "an unknown id pushes nothing";
    }
}

TEST_F(CustomActivityTest, NameTakenComparesTrimmedLowerCaseNamesOfOtherLiveTypes)
{
    awaitTask(types->create(kCompany, QStringLiteral("Gel Scarafaggi"), std::nullopt));
    awaitTask(types->create(kCompany, QStringLiteral("Nidi"), std::nullopt));
    awaitTask(types->archive(typeNamed(QStringLiteral("Nidi")).id));
    awaitTask(types->create(QStringLiteral("OTHER"), QStringLiteral("Altrove"), std::nullopt));
    // Passed as the exception below, as when a type is saved under the name it already has.
    const qint64 gel = typeNamed(QStringLiteral("Gel Scarafaggi")).id;

    // Blanks at the ends and case are ignored, but the double blank inside "Gel  Scarafaggi" makes
    // it another name. Nidi is free again because its type is archived, and Altrove because it
    // belongs to another company.
    const struct {
        const char *name;
        std::optional<qint64> exceptId;
        bool taken;
    } cases[] = {
        {"Gel Scarafaggi", std::nullopt, true},   {"  gel scarafaggi ", std::nullopt, true},
        {"GEL SCARAFAGGI", std::nullopt, true},   {"Gel Scarafaggi", gel, false},
        {"Gel  Scarafaggi", std::nullopt, false}, {"Nidi", std::nullopt, false},
        {"Altrove", std::nullopt, false},         {"", std::nullopt, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(awaitTask(types->nameTaken(kCompany, QString::fromUtf8(c.name), c.exceptId)), c.taken)
            << "\"" << c.name << "\"";
    }
}
