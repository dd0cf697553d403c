// DisplayFormat: euros from cents without decimals when whole, editable
// amount texts, and byte counts in decimal units with the locale's sign.
#include "core/i18n/display_format.h"

#include <gtest/gtest.h>

namespace {

// ICU writes a no-break space between amount and symbol.
QString plain(QString text)
{
    // The narrow no-break space (U+202F) becomes an ordinary one too, so the expected texts can be
    // typed with a normal space. The parameter is a copy, so replacing in place leaves the
    // caller's text alone.
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

TEST(DisplayFormat, EuroShowsDecimalsOnlyWhenTheAmountIsNotWhole)
{
    // 1200 cents are whole and lose their decimals, while 1250 keeps two. The small amounts check
    // padding and sign: 5 must give 0,05 and -205 must give -2,05.
    const struct {
        const char *locale;
        qint64 cents;
        const char *text;
    } cases[] = {
        {"de", 1250, "12,50 €"},          {"de", 1200, "12 €"}, {"it", 123450, "1.234,50 €"},
        {"en", 7748, "€77.48"},           {"it", 0, "0 €"},     {"de", -205, "-2,05 €"},
        {"it", 100000000, "1.000.000 €"}, {"de", 5, "0,05 €"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.cents));
        EXPECT_EQ(plain(DisplayFormat::euro(QString::fromLatin1(c.locale), c.cents)),
                  QString::fromUtf8(c.text));
    }
}

TEST(DisplayFormat, StoredAmountIsPlainEditableText)
{
    // No locale is passed, so the decimal sign is a point and nothing is grouped. -5 is the
    // delicate case: its whole part is 0, which cannot carry the sign.
    const struct {
        qint64 hundredths;
        const char *text;
    } cases[] = {{500, "5"},    {550, "5.50"}, {1, "0.01"}, {123456789, "1234567.89"},
                 {-5, "-0.05"}, {0, "0"},      {-300, "-3"}};
    for (const auto &c : cases) {
        EXPECT_EQ(DisplayFormat::storedAmount(c.hundredths), c.text) << c.hundredths;
    }
}

TEST(DisplayFormat, BytesInDecimalUnitsWithOneDecimalAtMost)
{
    // 999'999'999 bytes are 999.999999 MB, which rounds to 1000 yet stays in MB: the unit follows
    // the count, not the rounded number.
    const struct {
        const char *locale;
        qint64 count;
        const char *text;
    } cases[] = {
        {"en", 0, "0 B"},
        {"en", 999, "999 B"},
        {"en", 1000, "1 kB"},
        {"en", 1500, "1.5 kB"},
        {"de", 1500, "1,5 kB"},
        {"en", 999'949, "999.9 kB"},
        {"en", 1'000'000, "1 MB"},
        {"en", 2'000'000, "2 MB"},
        {"it", 2'350'000, "2,4 MB"},
        {"en", 999'999'999, "1000 MB"},
        {"en", 1'000'000'000, "1 GB"},
        {"de", 12'345'678'901, "12,3 GB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.count));
        // Compared without plain(), so the space before the unit must be an ordinary one.
        EXPECT_EQ(DisplayFormat::bytes(QString::fromLatin1(c.locale), c.count), c.text);
    }
}

} // namespace
