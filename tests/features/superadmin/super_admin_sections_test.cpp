// The operator's sections in the order of the navigation.
#include "features/superadmin/presentation/super_admin_sections.h"

#include <gtest/gtest.h>

TEST(SuperAdminSectionsTest, EachSectionAtItsPlace)
{
    using S = SuperAdminScreenId;
    // Each id is paired with its fixed index, so inserting or moving a section shifts those after
    // it and fails here under the traced name.
    const std::pair<S, int> cases[] = {
        {S::licenzeDitte, 0}, {S::segnalazioni, 1}, {S::sicurezzaCompliance, 2}, {S::impostazioni, 3}};
    for (const auto &[id, index] : cases) {
        SCOPED_TRACE(toName(id).toStdString());
        EXPECT_EQ(superAdminScreenIndexOf(id), index);
    }
}
