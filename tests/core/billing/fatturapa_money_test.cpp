// The money of an invoice in exact cents, the transmission progressive and
// the file name.
#include "billing_fixtures.h"

#include <limits>

// A quantity in hundredths times a price in cents is an exact integer in ten-thousandths. round2()
// brings it back to cents, so no floating point is involved.
TEST(FatturaPaMoneyTest, LinesRoundTheExactProductHalvesAwayFromZero)
{
    const struct {
        qint64 tenThousandths;
        Cents cents;
    } rounding[] = {{10050, 101},
                    {10049, 100},
                    {-10050, -101},
                    {-10049, -100},
                    {0, 0},
                    {99, 1},
                    {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() / 100}};
    // In the last row the digits cut off are 08, so plain division already gives the rounded
    // value. Negating the smallest qint64, or subtracting a half from it, would overflow.
    for (const auto &c : rounding) {
        EXPECT_EQ(FatturaPa::round2(c.tenThousandths), c.cents) << c.tenThousandths;
    }
    const struct {
        Hundredths quantity;
        Cents unitPrice;
        Cents total;
    } lines[] = {
        {50, 201, 101},    // 0.5 × 2.01 is 1.005: 1.01, where binary doubles give 1.00
        {33, 10000, 3300}, // 0.33 × 100.00
        {100, 7747, 7747},
        {250, 333, 833}, // 2.5 × 3.33 = 8.325
    };
    // 250 × 333 is 83250 ten-thousandths, or 832.5 cents, and becomes 833.
    for (const auto &c : lines) {
        EXPECT_EQ((InvoiceLine{{}, c.quantity, c.unitPrice, {}, {}, {}}.total()), c.total) << c.quantity;
    }
}

TEST(FatturaPaMoneyTest, TotalsSumLinesAndApplyTheStampDutyAbove7747)
{
    const auto line = [](Hundredths quantity, Cents price) {
        return InvoiceLine{{}, quantity, price, {}, {}, {}};
    };
    const struct {
        const char *name;
        QList<InvoiceLine> lines;
        bool charge;
        Cents taxable;
        Cents duty;
        bool charged;
        Cents total;
    } cases[] = {
        {"exactly 77.47", {line(100, 7747)}, true, 7747, 0, false, 7747},
        {"77.48 absorbed", {line(100, 7748)}, false, 7748, 200, false, 7748},
        {"77.48 charged", {line(100, 7748)}, true, 7748, 200, true, 7948},
        {"each line rounded before the sum", {line(50, 1), line(50, 1), line(50, 1)}, true, 3, 0, false, 3},
        {"0.10 + 0.20 is 0.30", {line(100, 10), line(100, 20)}, true, 30, 0, false, 30},
        {"0.5 × 2.01 twice", {line(50, 201), line(50, 201)}, true, 202, 0, false, 202},
        {"no lines", {}, true, 0, 0, false, 0},
    };
    // The duty is 200 as soon as the taxable sum passes 7747, whoever pays it; it enters the total
    // only when charged. Rounding comes before the sum: three lines of 0.5 × 0.01 are 1 cent each
    // and make 3, while their unrounded sum of 1.5 would give 2.
    for (const auto &c : cases) {
        InvoiceDraft draft;
        draft.lines = c.lines;
        draft.chargeStampDuty = c.charge;
        const InvoiceTotals totals = FatturaPa::totals(draft);
        EXPECT_EQ(totals.taxable, c.taxable) << c.name;
        EXPECT_EQ(totals.stampDuty, c.duty) << c.name;
        EXPECT_EQ(totals.stampCharged, c.charged) << c.name;
        EXPECT_EQ(totals.total(), c.total) << c.name;
    }
}

TEST(FatturaPaMoneyTest, ProgressiveCodesAndFileNames)
{
    const struct {
        qint64 n;
        const char *code;
    } codes[] = {{1, "00001"}, {36, "00010"}, {0, "00000"}, {60466175, "ZZZZZ"}, {60466176, "100000"}};
    // The code is the number in base 36, padded with zeros to five places: 36 is "00010". 60466175
    // is 36^5 - 1, the last value with five digits; the next one grows to six and is not cut.
    for (const auto &c : codes) {
        EXPECT_EQ(FatturaPa::progressiveCode(c.n), QLatin1String(c.code)) << c.n;
    }
    // The file name takes the country in capitals and the number without prefix and spaces, so
    // "IT" appears once.
    BillingParty issuer;
    issuer.country = QStringLiteral("it");
    issuer.vatNumber = QStringLiteral("IT 123 456 789 03");
    EXPECT_EQ(FatturaPa::fileName(issuer, 36), "IT12345678903_00010.xml");
    issuer.country = QStringLiteral("IT");
    issuer.vatNumber = QStringLiteral("12345678903");
    EXPECT_EQ(FatturaPa::fileName(issuer, 60466176), "IT12345678903_100000.xml");
}
