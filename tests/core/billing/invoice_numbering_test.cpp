// Invoice numbers from the operator's pattern, and their sequence read back.
#include "core/billing/billing_settings.h"
#include "core/billing/invoice_numbering.h"
#include "l10n/qstring_printer.h"

#include <gtest/gtest.h>

// Checks how an invoice number is built from a pattern with the tokens {n}, {aa} and {aaaa}, and
// how its sequence is read back. The calls go to InvoiceNumbering directly or through
// BillingSettings, which brings its own pattern, counter and year. The two directions undo each
// other: 41 in 2025 under FPR {n}/{aa} gives FPR 41/25, and reading that for 2025 gives 41.
TEST(InvoiceNumberingTest, FormatFillsTheTokens)
{
    EXPECT_EQ(InvoiceNumbering::format(QStringLiteral("FPR {n}/{aa}"), 12, 2026), "FPR 12/26");
    EXPECT_EQ(InvoiceNumbering::format(QStringLiteral("{aaaa}-{n}"), 3, 2026), "2026-3");
    EXPECT_EQ(InvoiceNumbering::format(QStringLiteral("{n}"), 99999, 2000), "99999");
    // The two-digit year keeps its leading zero, while {n} is written without padding.
    EXPECT_EQ(InvoiceNumbering::format(QStringLiteral("{n}/{aa}"), 7, 2007), "7/07");
}

TEST(InvoiceNumberingTest, PatternsThatAreValid)
{
    // The length is judged with a five-digit sequence: FATTURA-NUMERO- has 15 characters, so 99999
    // brings it to 20, which still passes.
    const struct {
        const char16_t *pattern;
        bool valid;
    } cases[] = {
        {u"FPR {n}/{aa}", true},
        {u"{n}", true},
        {u" {n}", false},
        {u"{n}\t", false},
        {u"F\u00C0 {n}", false},
        {u"FPR", false},
        {u"FATTURA-NUMERO-{n}", true},
        {u"FATTURA-NUMERO-{n}/{aaaa}", false}, // 99999 in 2000 makes 25 characters
    };
    for (const auto &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        EXPECT_EQ(InvoiceNumbering::isValidPattern(pattern), c.valid) << pattern.toStdString();
    }
}

TEST(InvoiceNumberingTest, TheSeriesRestartsInANewYear)
{
    BillingSettings settings;
    settings.nextNumber = 41;
    settings.numberFormat = QStringLiteral("FPR {n}/{aa}");
    settings.numberYear = 2025;
    EXPECT_EQ(settings.formattedNumberFor(2025), "FPR 41/25");
    // Asking for another year leaves the counter alone: it is still 41 below, where no year is
    // stored and 2030 takes it as it stands.
    EXPECT_EQ(settings.formattedNumberFor(2026), "FPR 1/26");
    settings.numberYear.reset();
    EXPECT_EQ(settings.formattedNumberFor(2030), "FPR 41/30");
}

TEST(InvoiceNumberingTest, SequenceOfAnIssuedNumber)
{
    const struct {
        const char *pattern;
        const char *number;
        int year;
        std::optional<int> sequence;
    } cases[] = {
        {"FPR {n}/{aa}", "FPR 41/25", 2025, 41},
        {"FPR {n}/{aa}", "  FPR 41/25 ", 2025, 41},
        {"FPR {n}/{aa}", "FPR 41/25", 2026, std::nullopt},
        {"FPR {n}/{aa}", "fpr 41/25", 2025, std::nullopt},
        {"FPR {n}/{aa}", "FPR 0/25", 2025, std::nullopt},
        {"FPR {n}/{aa}", "FPR 1234567890/25", 2025, std::nullopt},
        {"{n}-{n}", "5-5", 2025, 5},
        {"{n}-{n}", "5-6", 2025, std::nullopt},
        {"F.{n}", "FX7", 2025, std::nullopt},
        {"F.{n}", "F.7", 2025, 7},
        {"[{n}]+", "[7]+", 2025, 7},
        {"[{n}]+", "[7]]", 2025, std::nullopt},
        {"{aaaa}/{n}", "2025/12", 2025, 12},
        {"FPR", "FPR", 2025, std::nullopt},
    };
    for (const auto &c : cases) {
        // The whole pattern has to fit the number for that year, letter case included. Outer
        // blanks are dropped, repeated {n} tokens must agree, and characters such as . and [ stand
        // for themselves. Zero is refused, and so is 1234567890, although it fits a 32-bit int.
        EXPECT_EQ(InvoiceNumbering::sequenceOf(QLatin1String(c.pattern), QLatin1String(c.number), c.year),
                  c.sequence)
            << c.pattern << " / " << c.number << " / " << c.year;
    }
    BillingSettings settings;
    settings.numberFormat = QStringLiteral("FPR {n}/{aa}");
    EXPECT_EQ(settings.sequenceOf(QStringLiteral("FPR 41/25"), 2025), 41);
}
