// The deterministic row id of an intervention's custom activity.
#include "core/database/custom_activity_row_id.h"

#include "core/database/sync_id.h"

#include <gtest/gtest.h>

TEST(CustomActivityRowIdTest, HashesInterventionThenTypeJoinedByBar)
{
    // The singleton hash of the text "custom_activity|12|5".
    EXPECT_EQ(customActivityRowId(12, 5), -256469426026025LL);
    EXPECT_EQ(customActivityRowId(12, 5), SyncId::forCompanySingleton("custom_activity", "12|5"));
    // The order of the two ids matters.
    EXPECT_EQ(customActivityRowId(5, 12), -256469426213975LL);
}
