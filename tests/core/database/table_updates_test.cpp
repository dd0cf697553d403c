// Widening of table updates along declared references, on the reference
// graph of the business tables.
#include "core/database/table_updates.h"

#include <gtest/gtest.h>

namespace {

// The order of this list matters: the tests compare widened lists element by element, and children
// appear there in the order of their references here.
QList<TableReference> businessReferences()
{
    // The column names are the same for each reference, as the expected results differ only by
    // table and action.
    const auto ref = [](const char *child, const char *parent, ReferenceAction action) {
        return TableReference{child, "x_id", parent, "id", action};
    };
    return {
        ref("interventions", "clients", ReferenceAction::SetNull),
        ref("adulticide_campaigns", "clients", ReferenceAction::SetNull),
        ref("larvicide_campaigns", "clients", ReferenceAction::SetNull),
        ref("tickets", "clients", ReferenceAction::Cascade),
        ref("client_contract_stations", "clients", ReferenceAction::Cascade),
        ref("client_documents", "clients", ReferenceAction::Cascade),
        ref("intervention_activities", "interventions", ReferenceAction::Cascade),
        ref("intervention_custom_activities", "interventions", ReferenceAction::Cascade),
        ref("intervention_stations", "interventions", ReferenceAction::Cascade),
        ref("warehouse_movements", "interventions", ReferenceAction::Cascade),
        ref("ticket_messages", "tickets", ReferenceAction::Cascade),
        ref("larvicide_points", "larvicide_campaigns", ReferenceAction::Cascade),
        ref("technician_attendances", "technicians", ReferenceAction::Cascade),
        ref("technician_expenses", "technician_attendances", ReferenceAction::Cascade),
        ref("plain", "clients", ReferenceAction::None),
    };
}

TEST(TableUpdatesTest, DeletesReachChildTablesAsTheDeclaredActionsWould)
{
    using K = UpdateKind;
    struct Case {
        TableUpdate update;
        QList<TableUpdate> widened;
    };
    // Widening goes level by level: for a delete in clients, ticket_messages comes after all
    // direct children of clients, not right behind tickets. The children of interventions are
    // absent there because that table is only updated, and plain is absent because its action is
    // None. An Unknown change is widened as if it were a delete, while inserts and updates stay
    // alone.
    const Case cases[] = {
        {{"interventions", K::Delete},
         {{"interventions", K::Delete},
          {"intervention_activities", K::Delete},
          {"intervention_custom_activities", K::Delete},
          {"intervention_stations", K::Delete},
          {"warehouse_movements", K::Delete}}},
        // SET NULL counts as an update and goes no further; CASCADE widens again.
        {{"clients", K::Delete},
         {{"clients", K::Delete},
          {"interventions", K::Update},
          {"adulticide_campaigns", K::Update},
          {"larvicide_campaigns", K::Update},
          {"tickets", K::Delete},
          {"client_contract_stations", K::Delete},
          {"client_documents", K::Delete},
          {"ticket_messages", K::Delete}}},
        {{"technicians", K::Unknown},
         {{"technicians", K::Unknown}, {"technician_attendances", K::Delete}, {"technician_expenses", K::Delete}}},
        {{"clients", K::Update}, {{"clients", K::Update}}},
        {{"interventions", K::Insert}, {{"interventions", K::Insert}}},
        {{"pending_pushes", K::Delete}, {{"pending_pushes", K::Delete}}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(widenByReferences({c.update}, businessReferences()), c.widened) << c.update.table.toStdString();
    }
}

// The merged entry keeps its first position but takes the strongest kind: interventions starts as
// Insert, a delete in clients would make it Update, and its own Delete wins.
TEST(TableUpdatesTest, ATableReachedTwiceKeepsTheStrongerKind)
{
    const auto widened = widenByReferences({{"interventions", UpdateKind::Insert}, {"clients", UpdateKind::Delete},
                                            {"interventions", UpdateKind::Delete}},
                                           businessReferences());
    EXPECT_EQ(widened.first(), (TableUpdate{"interventions", UpdateKind::Delete}));
    // The count shows that widening follows the merged kind: Insert alone would give 1 table,
    // Delete gives interventions and its 4 cascading children.
    EXPECT_EQ(affectedTables({{"interventions", UpdateKind::Insert}, {"interventions", UpdateKind::Delete}},
                             businessReferences())
                  .size(),
              5);
}

TEST(TableUpdatesTest, CyclicReferencesEnd)
{
    // Deleting from a reaches b through b.a_id and a itself through a.a_id, and b leads back to a
    // through a.b_id. The walk ends only if a table already recorded as deleted is not followed
    // again. The result is a set, so order plays no part.
    const QList<TableReference> cycle{{"a", "b_id", "b", "id", ReferenceAction::Cascade},
                                      {"b", "a_id", "a", "id", ReferenceAction::Cascade},
                                      {"a", "a_id", "a", "id", ReferenceAction::Cascade}};
    EXPECT_EQ(affectedTables({{"a", UpdateKind::Delete}}, cycle), (QSet<QString>{"a", "b"}));
}

} // namespace
