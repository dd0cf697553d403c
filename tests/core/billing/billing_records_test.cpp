// Reading the billing rows the backend answers, and the rows written back.
#include "core/billing/billing_item.h"
#include "core/billing/billing_row.h"
#include "core/billing/billing_settings.h"
#include "core/billing/company_billing_profile.h"
#include "core/billing/issued_invoice.h"
#include "l10n/qstring_printer.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object gives an empty object instead of an error, so a slip in a literal
// shows up as a row without fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Starts from a small row that BillingItem accepts and lays the extra fields over it. insert()
// replaces a key that is already there, which is how a test swaps the valid created_at for a bad
// one.
QJsonObject withItem(const char *extra)
{
    QJsonObject row =
        json(R"({"id": "i1", "company_code": "ACME", "created_at": "2025-01-31T10:00:00.123456+00:00"})");
    const QJsonObject more = json(extra);
    for (auto it = more.begin(); it != more.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

} // namespace

TEST(BillingRecordsTest, SettingsReadDefaultsAndTheTextAndNumberRules)
{
    // An empty row is valid: missing fields take their defaults or stay nullopt, and nothing
    // throws.
    const BillingSettings none = BillingSettings::fromJson({});
    EXPECT_EQ(none.country, "IT");
    EXPECT_EQ(none.paymentDays, 30);
    EXPECT_TRUE(none.chargeStampDuty);
    EXPECT_EQ(none.nextNumber, 1);
    EXPECT_EQ(none.numberYear, std::nullopt);
    EXPECT_EQ(none.numberFormat, "{n}");
    EXPECT_EQ(none.nextProgressive, 1);
    EXPECT_EQ(none.legalName, std::nullopt);

    // Texts are trimmed, and a text of blanks counts as missing: the city becomes nullopt and the
    // country falls back to "IT". A JSON null is treated as missing too, so number_format keeps
    // "{n}".
    const BillingSettings read = BillingSettings::fromJson(
        json(R"({"legal_name": "  Vantoro  ", "city": "   ", "country": " ", "payment_days": 30.9,
                 "next_number": 41, "number_year": 2025, "number_format": null, "next_progressive": 7,
                 "charge_stamp_duty": false})"));
    EXPECT_EQ(read.legalName, QStringLiteral("Vantoro"));
    EXPECT_EQ(read.city, std::nullopt);
    EXPECT_EQ(read.country, "IT");
    // A fraction is cut, not rounded: 30.9 days are 30, not 31.
    EXPECT_EQ(read.paymentDays, 30);
    EXPECT_EQ(read.nextNumber, 41);
    EXPECT_EQ(read.numberYear, 2025);
    EXPECT_EQ(read.numberFormat, "{n}");
    EXPECT_EQ(read.nextProgressive, 7);
    EXPECT_FALSE(read.chargeStampDuty);
}

// A missing value has a default, but a value of the wrong type or out of range must throw. Falling
// back to the default there would hide a damaged row.
TEST(BillingRecordsTest, ValuesThatDoNotFitFailTheRow)
{
    const char *rows[] = {
        R"({"legal_name": 5})",        R"({"payment_days": "30"})", R"({"next_number": 1e300})",
        R"({"charge_stamp_duty": 1})", R"({"country": ["IT"]})",
    };
    for (const char *row : rows) {
        EXPECT_THROW(BillingSettings::fromJson(json(row)), BillingRowError) << row;
    }
    // Blanks are no company code, and here that is an error, while a blank city in the settings
    // just reads as missing.
    EXPECT_THROW(CompanyBillingProfile::fromJson(json(R"({"company_code": "  "})")), BillingRowError);
    EXPECT_THROW(BillingItem::fromJson(withItem(R"({"amount": 1e300})")), BillingRowError);
    // 100000000000 is 1e11, the first whole number that no longer fits the range of
    // hundredthsFromNumber.
    EXPECT_THROW(BillingItem::fromJson(withItem(R"({"unit_price": 100000000000})")), BillingRowError);
    EXPECT_THROW(BillingItem::fromJson(withItem(R"({"created_at": "yesterday"})")), BillingRowError);
    EXPECT_THROW(BillingItem::fromJson(withItem(R"({"reference": 12})")), BillingRowError);
    // The same row as in withItem() but without created_at, so the timestamp is what it lacks.
    EXPECT_THROW(BillingItem::fromJson(json(R"({"id": "i1", "company_code": "ACME"})")), BillingRowError);
}

TEST(BillingRecordsTest, BillingItemsReadKindModulesPeriodsAndExactAmounts)
{
    // With no optional field the item is a renewal of quantity 100, that is 1.00, at price 0.
    const BillingItem plain = BillingItem::fromJson(withItem("{}"));
    EXPECT_EQ(plain.kind, BillingItemKind::renewal);
    EXPECT_TRUE(plain.addonModules.isEmpty());
    EXPECT_EQ(plain.quantity, 100);
    EXPECT_EQ(plain.unitPrice, 0);
    EXPECT_EQ(plain.periodFrom, std::nullopt);

    const BillingItem item =
        BillingItem::fromJson(withItem(R"({"kind": "change", "plan_code": "pro", "previous_plan_code": "base",
                     "addon_modules": " ticket , ,presenze,Ticket,nope,ticket", "period_from": "2025-01-01",
                     "period_to": "2025-13-01", "quantity": 0.333, "unit_price": 2.01, "amount": 1.005,
                     "reference": "ord-1"})"));
    EXPECT_EQ(item.kind, BillingItemKind::change);
    EXPECT_EQ(item.planCode, QStringLiteral("pro"));
    EXPECT_EQ(item.previousPlanCode, QStringLiteral("base"));
    // The list is split at commas and trimmed, and case is ignored. Blank and unknown entries are
    // dropped, and a repeated module counts once at its first place, so six entries leave two.
    EXPECT_EQ(item.addonModules, (QList<CompanyModule>{CompanyModule::ticket, CompanyModule::presenze}));
    EXPECT_EQ(item.periodFrom, QDate(2025, 1, 1));
    // Month 13 does not exist. A bad period date reads as missing, whereas a bad created_at fails
    // the whole row.
    EXPECT_EQ(item.periodTo, std::nullopt);
    EXPECT_EQ(item.quantity, 33);
    EXPECT_EQ(item.unitPrice, 201);
    // 1.005 has no exact binary form and is stored slightly below its value, so multiplying by 100
    // and rounding would give 100. The conversion must give 101.
    EXPECT_EQ(item.amount, 101);

    // An unknown kind reads as renewal and does not throw, unlike a value of the wrong type.
    EXPECT_EQ(BillingItem::fromJson(withItem(R"({"kind": "upgrade"})")).kind, BillingItemKind::renewal);
    EXPECT_EQ(BillingItem::fromJson(withItem(R"({"kind": "activation"})")).kind, BillingItemKind::activation);
    EXPECT_TRUE(BillingItem::fromJson(withItem(R"({"addon_modules": ""})")).addonModules.isEmpty());
}

TEST(BillingRecordsTest, NumbersBecomeHundredthsOnceHalvesAwayFromZero)
{
    const struct {
        double value;
        std::optional<qint64> hundredths;
    } cases[] = {
        {2.01, 201},
        {1.005, 101},
        {0.333, 33},
        {-0.125, -13},
        {0.5, 50},
        {30, 3000},
        {99999999999.99, 9999999999999},
        {1e11, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    // The range ends between 99999999999.99, which still fits, and 1e11, which gives nullopt as do
    // NaN and infinity. The halves go away from zero on both sides: -0.125 is -12.5 hundredths and
    // becomes -13.
    for (const auto &c : cases) {
        EXPECT_EQ(hundredthsFromNumber(c.value), c.hundredths) << c.value;
    }
    EXPECT_EQ(hundredthsText(200), "2.00");
    EXPECT_EQ(hundredthsText(1250), "12.50");
    // The sign must be written separately: -5 / 100 is 0 in integers, so a text built from the
    // quotient alone would lose the minus.
    EXPECT_EQ(hundredthsText(-5), "-0.05");
}

TEST(BillingRecordsTest, IssuedInvoicesReadTheirSummary)
{
    const IssuedInvoice invoice = IssuedInvoice::fromJson(
        json(R"({"id": "7", "company_code": "ACME", "number": "FPR 7/25", "invoice_date": "2025-01-31",
                 "total": 79.48, "file_name": "IT12345678903_00001.xml"})"));
    EXPECT_EQ(invoice.number, "FPR 7/25");
    EXPECT_EQ(invoice.invoiceDate, QDate(2025, 1, 31));
    EXPECT_EQ(invoice.total, 7948);
    EXPECT_EQ(invoice.fileName, "IT12345678903_00001.xml");
    // One field is wrong in each of these two rows, first a number as company code, then a date
    // with the day first, so the exception can be traced to that field.
    EXPECT_THROW(IssuedInvoice::fromJson(json(R"({"id": "7", "company_code": 3, "number": "1",
        "invoice_date": "2025-01-31", "total": 1, "file_name": "f.xml"})")),
                 BillingRowError);
    EXPECT_THROW(IssuedInvoice::fromJson(json(R"({"id": "7", "company_code": "A", "number": "1",
        "invoice_date": "31/01/2025", "total": 1, "file_name": "f.xml"})")),
                 BillingRowError);
}

TEST(BillingRecordsTest, RowsWrittenBackCompactTheIdsAndStampTheTime)
{
    // toJson() takes no time argument, so updated_at depends on the clock set here. It must exist
    // before the first toJson() and stay in scope for the second one below.
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 30), Qt::UTC));
    BillingSettings settings;
    settings.legalName = QStringLiteral("Vantoro");
    settings.province = QStringLiteral("mi");
    settings.country = QStringLiteral("it");
    settings.iban = QStringLiteral("it60 x054 2811 1010 0000 0123 456");
    settings.nextProgressive = 12;
    const QJsonObject written = settings.toJson();
    // QJsonObject gives its keys sorted, so the expected list must be in alphabetical order.
    // next_progressive is not among them although the settings hold 12: the row written back
    // leaves it out.
    EXPECT_EQ(written.keys(),
              (QStringList{"address", "charge_stamp_duty", "city", "country", "iban", "legal_name",
                           "next_number", "number_format", "number_year", "payment_days", "postal_code",
                           "province", "tax_code", "updated_at", "vat_number"}));
    EXPECT_EQ(written["iban"], "IT60X0542811101000000123456");
    EXPECT_EQ(written["province"], "MI");
    EXPECT_EQ(written["country"], "IT");
    // Unset values are written as an explicit null. isNull() would be false for an absent key,
    // which reads as undefined.
    EXPECT_TRUE(written["vat_number"].isNull());
    EXPECT_TRUE(written["number_year"].isNull());
    EXPECT_EQ(written["updated_at"], "2026-03-01T10:30:00.000Z");

    CompanyBillingProfile profile;
    profile.companyCode = QStringLiteral("ACME");
    profile.vatNumber = QStringLiteral("it 0123 4567 890");
    profile.taxCode = QStringLiteral("rssmra 85t10 a562s");
    profile.sdiCode = QStringLiteral("abc1234");
    profile.country = QStringLiteral("de");
    const QJsonObject row = profile.toJson();
    // Spaces go and letters become capitals, but the country prefix stays, even with "de" as the
    // profile's country.
    EXPECT_EQ(row["vat_number"], "IT01234567890");
    EXPECT_EQ(row["tax_code"], "RSSMRA85T10A562S");
    EXPECT_EQ(row["sdi_code"], "ABC1234");
    EXPECT_EQ(row["country"], "DE");
    EXPECT_TRUE(row["pec"].isNull());
    EXPECT_EQ(row["updated_at"], "2026-03-01T10:30:00.000Z");
    // A written row can be read again, and the compacted number comes back unchanged.
    EXPECT_EQ(CompanyBillingProfile::fromJson(row).vatNumber, QStringLiteral("IT01234567890"));
}
