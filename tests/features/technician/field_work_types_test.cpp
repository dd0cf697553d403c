// The field-work types: activity numbers, the stored reason texts of the
// warehouse movements, bait labels, custom-activity row ids and the
// custom-activity list of an intervention.
#include "core/database/custom_activity_row_id.h"
#include "core/database/sync_id.h"
#include "features/technician/domain/entities/custom_activity_entry.h"
#include "shared/models/bait_consumption_x.h"
#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TechnicianActivityTypeX;

// The display order rests on number() alone. If a list were ordered by row id, the activities
// would appear in whatever order their ids happen to have.
TEST(FieldWorkTypesTest, ActivitiesSortByNumberWhateverTheirRowIds)
{
    EXPECT_EQ(number(TechnicianActivityType::derattizzazione), 1);
    EXPECT_EQ(number(TechnicianActivityType::altro), 10);

    // Row ids in an order unrelated to the activities.
    QList<InterventionActivity> rows;
    // Multiplying by 7 modulo 1009 scatters the ids: 900, 246, 713, 955 and so on, ten different
    // values that neither rise nor fall steadily.
    qint64 id = 900;
    for (TechnicianActivityType type : enumValues<TechnicianActivityType>()) {
        // Prepending puts the rows in reverse, so the test fails if the sort does nothing.
        rows.prepend({.id = id, .activityType = type});
        id = (id * 7) % 1009;
    }
    std::sort(rows.begin(), rows.end(), [](const InterventionActivity &a, const InterventionActivity &b) {
        return number(a.activityType) < number(b.activityType);
    });
    QList<TechnicianActivityType> order;
    for (const auto &row : rows) {
        order.append(row.activityType);
    }
    // Also ties the declaration order of the enum to the numbers: inserting a value out of place
    // breaks this check.
    EXPECT_EQ(order, enumValues<TechnicianActivityType>());
}

// These texts are written into warehouse movements, so a changed letter, colon or blank would no
// longer match what is already stored. That is why the expected values are spelled out and not
// built from the same helpers.
TEST(FieldWorkTypesTest, ReasonTextsAreExactStoredData)
{
    const struct {
        const char *name;
        QString actual;
        QString expected;
    } cases[] = {
        {"an altro discharge", activityReason(TechnicianActivityType::altro),
         QStringLiteral("Attività: Altro")},
        {"a rodent discharge", activityReason(TechnicianActivityType::derattizzazione),
         QStringLiteral("Attività: Derattizzazione")},
        {"station P1 under monitoraggio",
         stationReasonPrefix(TechnicianActivityType::monitoraggio) + QStringLiteral("P1"),
         QStringLiteral("Monitoraggio: P1")},
        {"a flying-insect station", stationReasonPrefix(TechnicianActivityType::monitoraggioVolanti),
         QStringLiteral("Monitoraggio Insetti Volanti: ")},
        {"disinfection keeps its slash", italianName(TechnicianActivityType::disinfezione),
         QStringLiteral("Disinfezione/Sanificazione")},
        {"a custom activity", CustomActivityReason::of(QStringLiteral("Sanificazione cappe")),
         QStringLiteral("Attività personalizzata: Sanificazione cappe")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
        // The accented letter is one UTF-16 unit (U+00E0), never a decomposed pair.
        EXPECT_EQ(c.actual.toUtf8(), c.expected.toUtf8());
    }
    // "Attività" has its accented letter at index 7. In decomposed form a plain "a" would stand
    // there, followed by a combining accent.
    EXPECT_EQ(activityReason(TechnicianActivityType::altro).at(7), QChar(0x00E0));
}

TEST(FieldWorkTypesTest, BaitConsumptionLabelsArePercentages)
{
    const QStringList expected = {"0%", "25%", "50%", "75%", "100%"};
    QStringList labels;
    // The labels are collected in enum order, so reordering the values fails here just as a wrong
    // text does.
    for (BaitConsumption value : enumValues<BaitConsumption>()) {
        labels.append(BaitConsumptionX::label(value));
    }
    EXPECT_EQ(labels, expected);
}

TEST(FieldWorkTypesTest, CustomActivityRowIdDependsOnTheOrderOfTheIds)
{
    // The separator keeps pairs apart that would otherwise run together: 12 and 7 give "12|7", 1
    // and 27 give "1|27", while without it both would be "127".
    EXPECT_EQ(customActivityRowId(12, 7), SyncId::forCompanySingleton("custom_activity", "12|7"));
    EXPECT_NE(customActivityRowId(12, 7), customActivityRowId(7, 12));
    // The derived id is a negative number, so code that handles row ids must not take a negative
    // value for an invalid one.
    EXPECT_LT(customActivityRowId(12, 7), 0);
}

// Listed types come first, each with its row if there is one. Rows whose type is not in the list
// follow, so recorded work stays visible when its type is absent.
TEST(FieldWorkTypesTest, CustomActivitiesListEveryListedTypeThenRecordedWorkOfOthers)
{
    // Listed before the type with id 3, so the expected order shows that the list's own order is
    // kept and not that of the ids.
    const CustomActivityType cappe{.id = 7, .name = "Cappe", .defaultArticleCode = "ART-DIS-01"};
    const CustomActivityType tombini{.id = 3, .name = "Tombini"};
    // The row holds an older name than its type. The entry takes the current name "Cappe", while
    // the row inside it keeps the stored one.
    const InterventionCustomActivity cappeRow{.id = -11,
                                              .interventionId = 1,
                                              .customActivityId = 7,
                                              .name = "Cappe (vecchio nome)",
                                              .completed = true};
    // No listed type has the id 40, so the name stored in the row is the one source for the
    // entry's name.
    const InterventionCustomActivity archivedRow{
        .id = -12, .interventionId = 1, .customActivityId = 40, .name = "Archiviata"};
    const InterventionCustomActivity unknownRow{
        .id = -13, .interventionId = 1, .customActivityId = 41, .name = "Non ancora scaricata"};

    const struct {
        const char *name;
        QList<CustomActivityType> types;
        QList<InterventionCustomActivity> rows;
        QList<CustomActivityEntry> expected;
    } cases[] = {
        {"no types, two rows: named as stored, no default article",
         {},
         {archivedRow, unknownRow},
         {{std::nullopt, 40, "Archiviata", archivedRow},
          {std::nullopt, 41, "Non ancora scaricata", unknownRow}}},
        {"one type, no rows", {tombini}, {}, {{std::nullopt, 3, "Tombini", std::nullopt}}},
        {"listed types in their order with their rows under the current name, then the others",
         {cappe, tombini},
         {cappeRow, archivedRow},
         {{"ART-DIS-01", 7, "Cappe", cappeRow},
          {std::nullopt, 3, "Tombini", std::nullopt},
          {std::nullopt, 40, "Archiviata", archivedRow}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CustomActivityEntry> entries = customActivitiesFor(c.types, c.rows);
        // Stops the test on a different length, because the loop below indexes both lists with the
        // same position.
        ASSERT_EQ(entries.size(), c.expected.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(entries[i].defaultArticleCode, c.expected[i].defaultArticleCode);
            EXPECT_EQ(entries[i].id, c.expected[i].id);
            EXPECT_EQ(entries[i].name, c.expected[i].name);
            // Compares the whole optional row: a type without recorded work must carry no row, not
            // an empty one.
            EXPECT_EQ(entries[i].row, c.expected[i].row);
        }
    }
}
