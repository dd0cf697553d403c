// The reading of the settings cards' number fields and the texts of stored
// values.
#include "features/settings/domain/settings_numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using settings_numbers::parseDecimal;

TEST(SettingsNumbersTest, TypedTextReadsAsAFiniteDecimalOrNothing)
{
    struct Case {
        const char *text;
        std::optional<double> expected;
    };
    // A comma or a point may mark the decimals, and outer spaces are dropped, but a space inside
    // the number or a second comma refuses the text. `1e999` has the form of a number yet
    // overflows a double, so it gives nothing instead of infinity.
    const Case cases[] = {
        {"45,4642", 45.4642},
        {" 12,5 ", 12.5},
        {"100", 100.0},
        {"-3", -3.0},
        {".5", 0.5},
        {"7.", 7.0},
        {"1e3", 1000.0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12,5,1", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"infinity", std::nullopt},
        {"1e999", std::nullopt},
        {"0x10", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> value = parseDecimal(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so below this line a present value means that `c.expected`
        // is present too.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.expected);
            EXPECT_TRUE(std::isfinite(*value));
        }
    }
}

TEST(SettingsNumbersTest, StoredValuesShowAsTheCardsWriteThem)
{
    EXPECT_EQ(settings_numbers::coordinateText(45), QStringLiteral("45.0"));
    EXPECT_EQ(settings_numbers::coordinateText(45.4642), QStringLiteral("45.4642"));
    EXPECT_EQ(settings_numbers::coordinateText(-9.18951), QStringLiteral("-9.18951"));
    // The sum is not the double nearest to 0.3, so it takes all seventeen digits to read back as
    // the same number.
    EXPECT_EQ(settings_numbers::coordinateText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    // The coordinate text reads back as the same number.
    EXPECT_EQ(*parseDecimal(settings_numbers::coordinateText(0.1 + 0.2)), 0.1 + 0.2);

    EXPECT_EQ(settings_numbers::radiusText(150), QStringLiteral("150"));
    // 150.25 is exactly halfway between two tenths and goes up. 100.04 below is no whole number,
    // so it keeps its one decimal even where that is a zero, while 150 has none.
    EXPECT_EQ(settings_numbers::radiusText(150.25), QStringLiteral("150.3"));
    EXPECT_EQ(settings_numbers::radiusText(100.04), QStringLiteral("100.0"));

    EXPECT_EQ(settings_numbers::percentText(30), QStringLiteral("30"));
    EXPECT_EQ(settings_numbers::percentText(12.5), QStringLiteral("12.50"));
    EXPECT_EQ(settings_numbers::percentText(0), QStringLiteral("0"));
}

} // namespace
