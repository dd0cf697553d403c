// The check digits of Italian VAT numbers and tax codes.
#include "core/billing/italian_tax_ids.h"

#include <gtest/gtest.h>

// Feeds typed VAT numbers and tax codes to the two validators and compares the verdicts. A VAT
// number has eleven ASCII digits, the last a check digit; blanks, letter case and one IT prefix
// don't matter. A tax code has sixteen characters ending in a check letter, or is a company's VAT
// number.
TEST(ItalianTaxIdsTest, VatNumbers)
{
    // For 0123456789 the odd places add up to 20 and the doubled even places, less 9 where above
    // 9, to 23. The sum 43 needs 7 to reach 50, hence 01234567897.
    const struct {
        const char16_t *text;
        bool valid;
    } cases[] = {
        {u"01234567897", true},
        {u"IT01234567897", true},
        {u"it 0123 4567 897", true},
        {u"00743110157", true},
        {u"01234567890", false},  // wrong check digit
        {u"0123456789", false},   // ten digits
        {u"012345678970", false}, // twelve digits
        {u"ITIT01234567897", false},
        {u"DE01234567897", false},
        {u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0667", false}, // Arabic-Indic
        {u"0123456789\u0667", false},
        {u"", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ItalianTaxIds::isValidVat(text), c.valid) << text.toStdString();
    }
    // An absent value is simply not valid, like the empty text above.
    EXPECT_FALSE(ItalianTaxIds::isValidVat(std::nullopt));
}

TEST(ItalianTaxIdsTest, TaxCodes)
{
    const struct {
        const char16_t *text;
        bool valid;
    } cases[] = {
        {u"RSSMRA85T10A562S", true},  {u"rssmra 85t10 a562s", true},
        {u"VRDGPP80A01H501U", true},  {u"RSSMRA85T10A562T", false},      // wrong check letter
        {u"RSSMRA85T10A5621", false},                                    // ends in a digit
        {u"RSSMRA85T10A562", false},  {u"RSSMRA\u096E5T10A562S", false}, // a Devanagari eight
        {u"01234567897", true},                                          // a company's VAT number
        {u"01234567890", false},      {u"", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ItalianTaxIds::isValidTaxCode(text), c.valid) << text.toStdString();
    }
    EXPECT_FALSE(ItalianTaxIds::isValidTaxCode(std::nullopt));
}
