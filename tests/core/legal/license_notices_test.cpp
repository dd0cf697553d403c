/*
 * Registers two notices whose texts come from callbacks and lists them twice: the counted text is
 * read by the first listing alone, and the entries come back in the order of registration, B
 * before A.
 */
#include "core/legal/license_notices.h"

#include <gtest/gtest.h>

TEST(LicenseNoticesTest, TextsAreReadOnFirstListingOnlyAndKeepTheirOrder)
{
    LicenseNotices registry;
    int reads = 0;
    registry.add("B (data)", [&reads] {
        ++reads;
        return QStringLiteral("text of B");
    });
    registry.add("A (font)", [] { return QStringLiteral("text of A"); });
    EXPECT_EQ(reads, 0);

    for (int listing = 0; listing < 2; ++listing) {
        const QList<LicenseNotice> notices = registry.list();
        ASSERT_EQ(notices.size(), 2);
        EXPECT_EQ(notices[0].packageLabel, "B (data)");
        EXPECT_EQ(notices[0].text, "text of B");
        EXPECT_EQ(notices[1].packageLabel, "A (font)");
    }
    EXPECT_EQ(reads, 1);
}
