// The decisions of the billing screens without a backend: the strict reading
// of the line amounts and number fields, the invoice dialog over loaded data
// (Italian line texts, price fields, totals, the number of a new year, the
// checks on issue), the profile dialog's profile and checks, the settings
// dialog's numbering, preview and checks, the first profile of the card, and
// the upper-casing of typed text.
#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"
#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"
#include "features/billing/presentation/dialogs/invoice_dialog_model.h"
#include "features/billing/presentation/widgets/billing_profile_card_model.h"
#include "features/billing/presentation/widgets/billing_view_support.h"
#include "features/billing/presentation/widgets/upper_case_text_formatter.h"

#include "core/billing/fatturapa.h"
#include "core/i18n/display_format.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "billing_test_data.h"
#include "support/fake_clock.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the models behind the billing dialogs as plain objects: a test builds settings, a profile
// and items, hands them to a model, types through its setters and reads back the draft, the texts
// and the errors. The fixture's tests share a pinned clock, a container and a German localizer,
// and this issuer is fixed to 2026 to agree with that clock. Expected messages mostly come from
// the same catalogue the models use, so a new wording does not break them. Issuing and saving are
// called only where the checks stop them, so no test waits for an answer.
BillingSettings issuer()
{
    BillingSettings settings = billing_test_data::issuer(2026);
    // Differs from the next invoice number, 7, so that a mix-up of the two counters shows.
    settings.nextProgressive = 12;
    return settings;
}

using billing_test_data::customer;

// Twelve months of a plan with two modules, from 1 February 2025 to 31 January 2026, both days
// included. The tests copy it and change the kind, period, price or quantity they are about.
BillingItem activation()
{
    BillingItem item;
    item.id = QStringLiteral("item-1");
    item.companyCode = QStringLiteral("ACME");
    item.kind = BillingItemKind::activation;
    item.planCode = QStringLiteral("PRO");
    item.addonModules = {CompanyModule::campagne, CompanyModule::ticket};
    item.periodFrom = QDate(2025, 2, 1);
    item.periodTo = QDate(2026, 1, 31);
    // Quantities count hundredths and prices count cents, so 1200 is 12 months and 2500 is 25.00.
    // The amount is 1200 × 2500 / 100 = 30000 cents.
    item.quantity = 1200;
    item.unitPrice = 2500;
    item.amount = 30000;
    return item;
}

// Members are built in the order they are declared and destroyed in reverse, so the pinned clock
// is there before the container and localizer and outlasts them.
class BillingViewModelsTest : public ::testing::Test {
protected:
    // German on screen against Italian on the invoice: a text taken from the wrong language fails
    // its comparison.
    BillingViewModelsTest() { localizer.setLocale(QStringLiteral("de")); }

    // Hands the data straight to takeLoaded(), so the model is ready to be read as soon as this
    // returns. Loaded is filled in the order issuer, profile, items and a last part that these
    // tests leave empty.
    std::unique_ptr<InvoiceDialogModel> dialog(InvoiceDialogModel::Loaded loaded)
    {
        CompanyLicense company;
        company.companyCode = QStringLiteral("ACME");
        company.companyName = QStringLiteral("Acme");
        auto model = std::make_unique<InvoiceDialogModel>(container, localizer, company, nullptr, false);
        model->takeLoaded(std::move(loaded));
        return model;
    }
    // The list must not be empty, since first() requires an element. Lines are addressed by key,
    // not by position.
    static int firstKey(const InvoiceDialogModel &model) { return model.lineList().first().key; }

    // A day in the year that issuer() numbers, so the stored 7 is still current and the dialog
    // opens with "7/2026".
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    ProviderContainer container;
    Localizer localizer;
};

TEST(BillingFields, AmountsReadStrictlyAndAnythingElseIsZero)
{
    // Either a comma or a point separates the decimals, at most two of them, and blanks around the
    // number are dropped. "1,234" gives 0 instead of being taken for a thousand or cut to 1.23.
    // Nine whole digits are the most that is read: the largest, 99999999999 hundredths, already
    // needs 64 bits.
    const struct {
        const char *text;
        qint64 hundredths;
    } cases[] = {
        {"12,5", 1250},
        {"12.5", 1250},
        {" 7 ", 700},
        {"3.", 300},
        {",5", 50},
        {"0,01", 1},
        {"999999999,99", 99999999999},
        {"1234567890", 0},
        {"1.234,50", 0},
        {"1,234.5", 0},
        {"1e5", 0},
        {"inf", 0},
        {"nan", 0},
        {"-3", 0},
        {"+3", 0},
        {"1,234", 0},
        {"abc", 0},
        {"", 0},
        {",", 0},
        {"12,5 €", 0},
        {"١٢", 0},
    };
    for (const auto &c : cases) {
        // The texts are decoded as UTF-8 because two rows hold the euro sign and non-Latin digits,
        // which must also read as 0.
        EXPECT_EQ(readInvoiceAmount(QString::fromUtf8(c.text)), c.hundredths) << c.text;
    }
}

TEST(BillingFields, WholeNumbersFallBackAndClamp)
{
    // Text that is no plain number gives the fallback, while a number outside the range is moved
    // to the nearest limit. So "400" becomes 365, but "-5" becomes 30 and not 0, because the sign
    // makes it unreadable. A row of 23 digits still counts as a number and ends at the maximum. A
    // typed "0" stays 0 where the minimum allows it, unlike an empty field.
    const struct {
        const char *text;
        int fallback, min, max, value;
    } cases[] = {
        {"0", 1, 1, 999'999'999, 1},
        {"1000000000", 1, 1, 999'999'999, 999'999'999},
        {"99999999999999999999999", 1, 1, 999'999'999, 999'999'999},
        {"", 1, 1, 999'999'999, 1},
        {" 42 ", 1, 1, 999'999'999, 42},
        {"400", 30, 0, 365, 365},
        {"", 30, 0, 365, 30},
        {"-5", 30, 0, 365, 30},
        {"12a", 30, 0, 365, 30},
        {"0", 30, 0, 365, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readWholeNumber(QString::fromUtf8(c.text), c.fallback, c.min, c.max), c.value) << c.text;
    }
}

TEST(BillingFields, ItemLinesAreItalianWithItalianDates)
{
    const std::unique_ptr<AppLocalizations> it = localizationsFor(QStringLiteral("it"));
    // The dates are those of an Italian document, day first with slashes, whatever language the
    // screens use.
    const AppDates dates = AppDates::forDocument(QStringLiteral("it"), QStringLiteral("IT"));
    BillingItem change = activation();
    // A change of plan is billed as a share of the period, so its line carries no unit, whereas
    // activation and renewal count months.
    change.kind = BillingItemKind::change;
    change.previousPlanCode = QStringLiteral("BASE");
    change.addonModules = {};
    BillingItem renewal = activation();
    renewal.kind = BillingItemKind::renewal;
    // Without an end date the text stops after "al " with its blank, and the comparison below is
    // exact about that.
    renewal.periodTo = std::nullopt;
    renewal.addonModules = {};
    const struct {
        BillingItem item;
        const char *description;
        std::optional<QString> unit;
    } cases[] = {
        {activation(), "Attivazione PRO dal 01/02/2025 al 31/01/2026, moduli aggiuntivi: Campagne, Ticket",
         QStringLiteral("mesi")},
        {change, "Passaggio da BASE a PRO, quota pro rata dal 01/02/2025 al 31/01/2026", std::nullopt},
        {renewal, "Rinnovo PRO dal 01/02/2025 al ", QStringLiteral("mesi")},
    };
    for (const auto &c : cases) {
        const InvoiceLine line = invoiceLineFor(c.item, dates, *it);
        const QString expected = QString::fromUtf8(c.description);
        // The module labels are the catalogue's own.
        if (!c.item.addonModules.isEmpty()) {
            // Only the part before ", moduli" is compared with the table, here "Attivazione PRO
            // dal 01/02/2025 al 31/01/2026".
            EXPECT_TRUE(
                line.description.startsWith(expected.left(expected.indexOf(QStringLiteral(", moduli")))))
                << line.description.toStdString();
            // The labels must follow in the order of the item's modules, joined by a comma and a
            // blank.
            EXPECT_TRUE(line.description.contains(QStringLiteral(", moduli aggiuntivi: ") +
                                                  it->moduleCampaigns() + QStringLiteral(", ") +
                                                  it->moduleTickets()))
                << line.description.toStdString();
        } else {
            EXPECT_EQ(line.description, expected);
        }
        EXPECT_EQ(line.unit, c.unit);
        // Quantity and price pass from the item to the line unchanged, still in hundredths and
        // cents.
        EXPECT_EQ(line.quantity, c.item.quantity);
        EXPECT_EQ(line.unitPrice, c.item.unitPrice);
    }
}

TEST_F(BillingViewModelsTest, LinesFromItemsAndTheirFieldsFollowTheTyping)
{
    BillingItem free = activation();
    free.id = QStringLiteral("item-free");
    free.unitPrice = 0;
    // One and a half, to show a quantity with decimals next to the whole 12.
    free.quantity = 150;
    auto model = dialog({issuer(), customer(), {activation(), free}, {}});
    ASSERT_EQ(model->lineList().size(), 2);
    // Whole values lose their decimals, so 1200 reads "12", while 150 keeps both and reads "1.50".
    // The field uses a point even under the German locale.
    EXPECT_EQ(model->lineList()[0].quantity, "12");
    EXPECT_EQ(model->lineList()[0].price, "25");
    EXPECT_EQ(model->lineList()[1].quantity, "1.50");
    // A price of 0 leaves the field empty, and the check names the line.
    EXPECT_EQ(model->lineList()[1].price, "");
    EXPECT_TRUE(FatturaPa::validate(*model->_draft()).contains(InvoiceProblem::linePrice));
    EXPECT_EQ(model->number(), "7/2026");
    // The label is German, but the unit in brackets is the line's own and stays Italian as on the
    // invoice.
    EXPECT_EQ(model->lines()->rows()[0].value("quantityLabel").toString(), "Menge (mesi)");

    const int key = model->lineList()[1].key;
    const struct {
        const char *typed;
        Cents price;
    } prices[] = {{"12,5", 1250}, {"abc", 0}, {"1.234,50", 0}, {"0,99", 99}};
    for (const auto &p : prices) {
        // The same line is typed over four times. Unreadable text sets the price to 0 and does not
        // keep the one before: "abc" after "12,5" leaves 0, not 1250. The totals below rely on
        // "0,99" being the last row.
        model->setLinePrice(key, QString::fromUtf8(p.typed));
        EXPECT_EQ(model->_draft()->lines[1].unitPrice, p.price) << p.typed;
    }
    // 12 × 25.00 + 1.5 × 0.99 = 301.485, rounded half away from zero.
    EXPECT_TRUE(model->taxableText().contains(QStringLiteral("301,49")))
        << model->taxableText().toStdString();
    EXPECT_EQ(FatturaPa::totals(*model->_draft()).taxable, 30149);
    // The total is 2.00 above the taxable 301.49, because these settings charge the stamp duty to
    // the customer.
    EXPECT_TRUE(model->totalText().contains(QStringLiteral("303,49"))) << model->totalText().toStdString();

    // Unchecked, a line leaves the totals and the item ids.
    model->setLineIncluded(firstKey(*model), false);
    // What is left is 1.5 × 0.99 = 1.485, rounded to 1.49. That is too little for stamp duty, so
    // its text disappears as well.
    EXPECT_EQ(FatturaPa::totals(*model->_draft()).taxable, 149);
    EXPECT_TRUE(model->stampText().isEmpty());
}

TEST_F(BillingViewModelsTest, TheChecksOnIssueNameWhatIsMissing)
{
    const std::unique_ptr<AppLocalizations> de = localizationsFor(QStringLiteral("de"));
    {
        SCOPED_TRACE("every line unchecked");
        auto model = dialog({issuer(), customer(), {activation()}, {}});
        model->setLineIncluded(firstKey(*model), false);
        // The check comes before the request: the errors are filled in and issuing() stays false.
        model->issue();
        EXPECT_EQ(model->errors(), QStringList{invoiceProblemText(*de, InvoiceProblem::noLines)});
        EXPECT_FALSE(model->issuing());
    }
    {
        SCOPED_TRACE("no items, a hand line not yet filled");
        auto model = dialog({issuer(), customer(), {}, {}});
        // An empty list of items is no error in itself, as lines can still be added by hand.
        EXPECT_EQ(model->lines()->count(), 0);
        model->addLine();
        ASSERT_EQ(model->lineList().size(), 1);
        // A hand line stands for no billing item, so it has no id to report as invoiced.
        EXPECT_FALSE(model->lineList().first().itemId.has_value());
        EXPECT_EQ(model->lineList().first().quantity, "1");
        model->issue();
        // The quantity starts at 1, so only the description and the price are missing, and they
        // are listed in that order.
        EXPECT_EQ(model->errors(), (QStringList{invoiceProblemText(*de, InvoiceProblem::lineDescription),
                                                invoiceProblemText(*de, InvoiceProblem::linePrice)}));
        model->removeLine(firstKey(*model));
        EXPECT_TRUE(model->lineList().isEmpty());
    }
    {
        SCOPED_TRACE("no profile");
        auto model = dialog({issuer(), std::nullopt, {activation()}, {}});
        // A missing profile marks just the customer's tile as incomplete and puts the notice in
        // place of the address lines. The issuer's tile is judged on its own.
        EXPECT_FALSE(model->customerTile().value("complete").toBool());
        EXPECT_EQ(model->customerTile().value("lines").toStringList(),
                  QStringList{de->invoiceCustomerMissing()});
        EXPECT_TRUE(model->issuerTile().value("complete").toBool());
    }
    {
        SCOPED_TRACE("an issuer without a name");
        BillingSettings nameless = issuer();
        nameless.legalName = std::nullopt;
        auto model = dialog({nameless, customer(), {activation()}, {}});
        EXPECT_FALSE(model->issuerTile().value("complete").toBool());
        EXPECT_TRUE(model->customerTile().value("complete").toBool());
        // The tile shows the name, the VAT number and the recipient code, in that order.
        EXPECT_EQ(model->customerTile().value("lines").toStringList(),
                  (QStringList{"Acme Disinfestazioni S.r.l.", de->invoiceVat("00743110157"), "ABC1234"}));
    }
}

TEST_F(BillingViewModelsTest, ADateInAnotherYearResetsTheNumber)
{
    auto model = dialog({issuer(), customer(), {activation()}, {}});
    // With both clock and numbering in 2026, the dates on offer run from the first day of the year
    // before to the last day of the year after.
    EXPECT_EQ(model->firstDateIso(), "2025-01-01");
    EXPECT_EQ(model->lastDateIso(), "2027-12-31");
    // A number typed by hand survives a new date within the same year. Moving to another year
    // replaces it, since "99/2026" would carry the wrong year.
    model->setNumber(QStringLiteral("99/2026"));
    model->pickDate(QStringLiteral("2026-05-10"));
    EXPECT_EQ(model->number(), "99/2026");
    // The numbering of 2026 restarts at 1 in 2027.
    model->pickDate(QStringLiteral("2027-01-05"));
    EXPECT_EQ(model->number(), "1/2027");
    EXPECT_EQ(model->_draft()->date, QDate(2027, 1, 5));
    // The screen shows the German form of the date, while pickDate() takes the ISO form.
    EXPECT_EQ(model->dateText(), "05.01.2027");
}

TEST_F(BillingViewModelsTest, AnAbsorbedDutyLeavesTheTotalAtTheTaxableAmount)
{
    // The duty of 2.00 applies above 77.47, so 7747 carries none and 7748 does. Charged, it raises
    // the total to 7948; absorbed, it is mentioned but the total stays 7748. The stamp column only
    // tells whether a text is expected, with null for none: the wording itself is compared with
    // the catalogue.
    const struct {
        bool charged;
        Cents price;
        const char *stamp;
        Cents total;
    } cases[] = {
        {false, 7748, "Von dir getragene virtuelle Stempelsteuer", 7748},
        {true, 7748, "", 7948},
        {false, 7747, nullptr, 7747},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        BillingSettings settings = issuer();
        settings.chargeStampDuty = c.charged;
        BillingItem item = activation();
        // One unit exactly, so the price is also the taxable amount.
        item.quantity = 100;
        item.unitPrice = c.price;
        auto model = dialog({settings, customer(), {item}, {}});
        const InvoiceTotals totals = FatturaPa::totals(*model->_draft());
        EXPECT_EQ(totals.total(), c.total);
        const std::unique_ptr<AppLocalizations> de = localizationsFor(QStringLiteral("de"));
        if (!c.stamp) {
            EXPECT_TRUE(model->stampText().isEmpty());
        } else if (c.charged) {
            EXPECT_EQ(model->stampText(), de->invoiceStampCharged(DisplayFormat::euro("de", 200)));
        } else {
            EXPECT_EQ(model->stampText(), de->invoiceStampAbsorbed(DisplayFormat::euro("de", 200)));
        }
        EXPECT_EQ(model->totalText(), de->invoiceTotal(DisplayFormat::euro("de", c.total)));
    }
}

TEST_F(BillingViewModelsTest, TheProfileDialogSavesOnlyAnInvoiceableProfile)
{
    const std::unique_ptr<AppLocalizations> de = localizationsFor(QStringLiteral("de"));
    // Each row changes some fields of a complete customer that has a seven-character recipient
    // code and no certified e-mail. An Italian customer with a shorter code needs that e-mail, and
    // a tax code can stand in for the VAT number. Abroad, the postal code, province and recipient
    // may be empty.
    const struct {
        const char *what;
        QVariantMap fields;
        const char *country;
        QList<InvoiceProblem> problems;
    } cases[] = {
        {"country empty", {{"country", ""}}, "IT", {}},
        {"abroad: no postal code, province or recipient",
         {{"country", "de"}, {"postalCode", ""}, {"province", ""}, {"sdi", ""}, {"vat", "DE123456789"}},
         "DE",
         {}},
        {"five-character recipient without certified e-mail",
         {{"sdi", "ABC12"}},
         "IT",
         {InvoiceProblem::customerRecipient}},
        {"seven characters without certified e-mail", {{"sdi", "ABC1234"}, {"pec", ""}}, "IT", {}},
        {"a tax code only", {{"vat", " "}, {"taxCode", "RSSMRA85T10A562S"}}, "IT", {}},
        {"no name, no address",
         {{"name", "   "}, {"address", ""}},
         "IT",
         {InvoiceProblem::customerName, InvoiceProblem::customerAddress}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each row, so that fields typed for one case do not carry over to the
        // next.
        BillingProfileDialogModel model(container, localizer, customer());
        for (auto field = c.fields.cbegin(); field != c.fields.cend(); ++field) {
            model.setField(field.key(), field.value().toString());
        }
        const CompanyBillingProfile profile = model._profile();
        // An empty country becomes "IT", and "de" is stored in capitals.
        EXPECT_EQ(profile.country, c.country);
        EXPECT_EQ(customerProblems(profile), c.problems);
        // Only the refused profiles are saved here. The check stops them before any request, so
        // saving() is false and saved() has no value; a valid profile would go on to the backend.
        if (!c.problems.isEmpty()) {
            model.save();
            QStringList texts;
            for (const InvoiceProblem problem : c.problems) {
                texts << invoiceProblemText(*de, problem);
            }
            EXPECT_EQ(model.errors(), texts);
            EXPECT_FALSE(model.saving());
            EXPECT_FALSE(model.saved().has_value());
        }
    }
    // Blanks are none, and what is kept is trimmed.
    BillingProfileDialogModel model(container, localizer, customer());
    model.setField(QStringLiteral("pec"), QStringLiteral("   "));
    model.setField(QStringLiteral("city"), QStringLiteral("  Torino "));
    EXPECT_FALSE(model._profile().pec.has_value());
    EXPECT_EQ(model._profile().city, "Torino");
    // The company code comes from the profile passed in, as no field was typed for it.
    EXPECT_EQ(model._profile().companyCode, "ACME");
}

TEST_F(BillingViewModelsTest, TheSettingsDialogNumbersTheCurrentYearAndNeverTheProgressive)
{
    const std::unique_ptr<AppLocalizations> de = localizationsFor(QStringLiteral("de"));
    // Moves the clock past the year of issuer(), which stays at 2026. This has to happen before
    // the models are built, since the first number is already in the field when the dialog opens.
    clock.set(QDateTime(QDate(2027, 1, 8), QTime(9, 0)));
    {
        SCOPED_TRACE("the numbering of last year");
        BillingSettingsDialogModel model(container, localizer, issuer());
        // The stored 7 belongs to 2026, so the field starts again at 1.
        EXPECT_EQ(model.fields().value("nextNumber").toString(), "1");
        EXPECT_EQ(model._preview(), de->billingNumberPreview("1/2027"));
        EXPECT_EQ(model.record().nextNumber, 1);
        EXPECT_EQ(model.record().numberYear, 2027);
        // The progressive does not restart with the year: 12 stays 12 while the invoice number
        // goes back to 1.
        EXPECT_EQ(model.record().nextProgressive, 12);
    }
    BillingSettings current = issuer();
    // From here on the numbering is of the clock's year, so the stored 7 is kept.
    current.numberYear = 2027;
    // An empty or zero number gives 1, not the stored 7, and an empty term gives 30 days. Too
    // large a value is cut to the limit, so 400 days become 365. The rows on days leave the number
    // at 7, which shows that the two fields do not affect each other.
    const struct {
        const char *field;
        const char *typed;
        int nextNumber;
        int days;
    } numbers[] = {
        {"nextNumber", "0", 1, 30}, {"nextNumber", "1000000000", 999'999'999, 30},
        {"nextNumber", "", 1, 30},  {"days", "400", 7, 365},
        {"days", "", 7, 30},
    };
    for (const auto &n : numbers) {
        SCOPED_TRACE(std::string(n.field) + "=" + n.typed);
        BillingSettingsDialogModel model(container, localizer, current);
        EXPECT_EQ(model.fields().value("nextNumber").toString(), "7");
        model.setField(QString::fromLatin1(n.field), QString::fromLatin1(n.typed));
        EXPECT_EQ(model.record().nextNumber, n.nextNumber);
        EXPECT_EQ(model.record().paymentDays, n.days);
        EXPECT_EQ(model._preview(), de->billingNumberPreview(QString::number(n.nextNumber) + "/2027"));
    }
    // A pattern needs the {n} placeholder, and blanks around it do no harm. The last one has it
    // and is still refused: with 7 and 2027 it would make 21 characters, one more than FatturaPA
    // allows for an invoice number.
    const struct {
        const char *pattern;
        bool valid;
    } patterns[] = {
        {"  FPR {n}/{aa} ", true}, {"FPR", false}, {"{n} ", true}, {"FATTURA-NUMERO-{n}/{aaaa}", false}};
    for (const auto &p : patterns) {
        SCOPED_TRACE(p.pattern);
        BillingSettingsDialogModel model(container, localizer, current);
        model.setField(QStringLiteral("numberFormat"), QString::fromLatin1(p.pattern));
        const QString problem = de->billingProblemNumberFormat(QStringLiteral("{n}"));
        // The preview must show the problem text for an invalid pattern and something else for a
        // valid one, so both directions are checked at once.
        EXPECT_EQ(model._preview() == problem, !p.valid) << model._preview().toStdString();
        if (!p.valid) {
            model.save();
            EXPECT_EQ(model.errors(), QStringList{problem});
            EXPECT_FALSE(model.saving());
        }
    }
    {
        SCOPED_TRACE("an issuer without a name and an invalid pattern");
        BillingSettingsDialogModel model(container, localizer, current);
        model.setField(QStringLiteral("name"), QStringLiteral("  "));
        model.setField(QStringLiteral("numberFormat"), QStringLiteral("x"));
        model.save();
        // All problems are reported in one go, those of the issuer before that of the pattern.
        EXPECT_EQ(model.errors(), (QStringList{invoiceProblemText(*de, InvoiceProblem::issuerName),
                                               de->billingProblemNumberFormat(QStringLiteral("{n}"))}));
    }
}

TEST(BillingProfileCard, TheFirstProfileComesFromTheBrandingElseTheRegistryName)
{
    CompanyBrandingSetting branding;
    branding.displayName = QStringLiteral("Disinfestazioni Rossi");
    branding.vatNumber = QStringLiteral("12345678903");
    branding.address = QStringLiteral("Via Po 3");
    CompanyBrandingSetting unnamed = branding;
    // A name of blanks only counts as no name.
    unnamed.displayName = QStringLiteral("  ");
    CompanyLicense license;
    license.companyCode = QStringLiteral("ACME");
    license.companyName = QStringLiteral("Acme registro");
    // The name falls back to the registry, but the VAT number has no such fallback: it comes from
    // the branding even when the name does not, and stays unset without branding.
    const struct {
        const char *what;
        std::optional<CompanyBrandingSetting> branding;
        std::optional<CompanyLicense> license;
        std::optional<QString> name;
        std::optional<QString> vat;
    } cases[] = {
        {"branding with a name", branding, license, QStringLiteral("Disinfestazioni Rossi"),
         QStringLiteral("12345678903")},
        {"branding without a name", unnamed, license, QStringLiteral("Acme registro"),
         QStringLiteral("12345678903")},
        {"no branding", std::nullopt, license, QStringLiteral("Acme registro"), std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CompanyBillingProfile profile =
            BillingProfileCardModel::firstProfile(QStringLiteral("ACME"), c.branding, c.license);
        EXPECT_EQ(profile.companyCode, "ACME");
        EXPECT_EQ(profile.legalName, c.name);
        EXPECT_EQ(profile.vatNumber, c.vat);
        // Country and recipient are the same in all rows: Italy by default, and no recipient code
        // until someone enters one.
        EXPECT_EQ(profile.country, "IT");
        EXPECT_FALSE(profile.sdiCode.has_value());
    }
}

TEST(UpperCaseTextFormatter, UpperCasesAndKeepsCursorAndSelectionOnTheSameCharacters)
{
    UpperCaseTextFormatter formatter;
    // Upper-casing can lengthen the text: "ß" becomes "SS", so positions behind it move by one. In
    // "straße x" the selection from 5 to 8 becomes 6 to 9 and the cursor goes from 8 to 9. In "mi"
    // the cursor stands at the start of the selection and must stay there, not jump to its end.
    const struct {
        const char *text;
        int cursor, start, end;
        const char *upper;
        int upperCursor, upperStart, upperEnd;
    } cases[] = {
        {"it0123", 2, 2, 2, "IT0123", 2, 2, 2},
        {"abc", 1, 1, 1, "ABC", 1, 1, 1},
        {"straße x", 8, 5, 8, "STRASSE X", 9, 6, 9},
        {"mi", 0, 0, 2, "MI", 0, 0, 2},
        {"ABC", 3, 3, 3, "ABC", 3, 3, 3},
    };
    for (const auto &c : cases) {
        // The text and its three positions come back together in one map, since positions counted
        // in the typed text may not fit the upper-cased one.
        const QVariantMap next =
            formatter.formatEditUpdate(QString::fromUtf8(c.text), c.cursor, c.start, c.end);
        EXPECT_EQ(next.value("text").toString(), QString::fromUtf8(c.upper)) << c.text;
        EXPECT_EQ(next.value("cursor").toInt(), c.upperCursor) << c.text;
        EXPECT_EQ(next.value("selectionStart").toInt(), c.upperStart) << c.text;
        EXPECT_EQ(next.value("selectionEnd").toInt(), c.upperEnd) << c.text;
    }
}

} // namespace
