// The invoice file: the edge cases against the official schema, one file
// byte for byte, and a seeded run of drafts on which the checks and the
// schema must agree.
#include "billing_fixtures.h"
#include "core/billing/fatturapa_fields.h"
#include "support/scoped_env.h"

#include <functional>
#include <random>

namespace {

using Change = std::function<void(InvoiceDraft &)>;
using Expect = std::function<void(const QString &xml)>;

// Shorthand for a line without unit and period. The quantity is in hundredths and the price in
// cents.
InvoiceLine line(const QString &description, Hundredths quantity, Cents unitPrice)
{
    return InvoiceLine{description, quantity, unitPrice, std::nullopt, std::nullopt, std::nullopt};
}

// Gives the expected texts as a list, so that a comparison with xmlValues() checks the number and
// order of the elements as well as their texts.
QStringList values(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// GoogleTest builds a new object for each TEST_F, so SetUp() puts the transmitter's tax id in the
// environment before each test body, whatever the machine running the tests has set. Tests that
// build the XML must therefore use TEST_F with this class.
class FatturaPaXmlTest : public ::testing::Test {
protected:
    void SetUp() override { m_env.set("VANTORO_TRANSMITTER_TAX_ID", "01234567897"); }

private:
    // A member and not a local of SetUp(), so that it lives until the test body has ended.
    ScopedEnv m_env;
};

} // namespace

// A case changes a valid draft, must still pass validate(), and has its values checked in the XML.
// The files are collected and go through xmllint together at the end, which saves a process per
// case.
TEST_F(FatturaPaXmlTest, EdgeCasesAreWrittenAsTheSchemaWants)
{
    // Each euro sign becomes the three letters EUR, so 1000 signs give 3000 characters. The
    // description is cut at 1000: 333 times EUR and one more E.
    const QString longEuros(1000, QChar(0x20AC));
    const struct {
        const char *name;
        Change change;
        Expect expect;
    } cases[] = {
        {"customer_de",
         [](InvoiceDraft &d) {
             d.customer.country = "DE";
             d.customer.vatNumber = "de 123 456 789";
             d.customer.taxCode = "RSSMRA85T10A562S";
             d.customer.postalCode = "80331";
             d.customer.province = "BY";
         },
         [](const QString &xml) {
             // The country decides here: the valid code ABC1234 of the draft gives way to seven X
             // for a customer abroad.
             EXPECT_EQ(xmlValues(xml, "CodiceDestinatario"), values({"XXXXXXX"}));
             EXPECT_TRUE(xmlValues(xml, "PECDestinatario").isEmpty());
             // A foreign postal code is replaced by zeros, and the province and the Italian tax
             // code are left out, though the draft has them.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/Sede/CAP"), values({"00000"}));
             EXPECT_TRUE(xmlValues(xml, "CessionarioCommittente/Sede/Provincia").isEmpty());
             EXPECT_TRUE(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/CodiceFiscale").isEmpty());
             // The prefix typed with a foreign number stays part of it; for the Italian issuer
             // further down it is removed.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice"),
                       values({"DE123456789"}));
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/Sede/Nazione"), values({"DE"}));
         }},
        {"recipient_lower_case", [](InvoiceDraft &d) { d.sdiCode = " abc1234 "; },
         [](const QString &xml) { EXPECT_EQ(xmlValues(xml, "CodiceDestinatario"), values({"ABC1234"})); }},
        {"six_characters_and_pec",
         [](InvoiceDraft &d) {
             // A recipient code has seven characters, so this one cannot be used. It is no problem
             // for validate() because the certified mail address can take its place.
             d.sdiCode = "ABC123";
             d.pec = " fatture@pec.example.it ";
         },
         [](const QString &xml) {
             // Seven zeros stand for "no code", and the trimmed address is written beside them.
             EXPECT_EQ(xmlValues(xml, "CodiceDestinatario"), values({"0000000"}));
             EXPECT_EQ(xmlValues(xml, "PECDestinatario"), values({"fatture@pec.example.it"}));
         }},
        {"tax_code_only",
         [](InvoiceDraft &d) {
             // Without a VAT number the tax code alone identifies the customer, and the
             // IdFiscaleIVA element must be absent, not empty.
             d.customer.vatNumber.reset();
             d.customer.taxCode = "vrdgpp80a01h501u";
         },
         [](const QString &xml) {
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/IdFiscaleIVA/IdCodice"),
                       QStringList{});
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/CodiceFiscale"),
                       values({"VRDGPP80A01H501U"}));
         }},
        {"taxable_77_47", [](InvoiceDraft &d) { d.lines = {line("Canone", 100, 7747)}; },
         [](const QString &xml) {
             // Exactly 77.47 is not above the limit, so there is no stamp duty block and no second
             // line.
             EXPECT_TRUE(xmlValues(xml, "DatiBollo/ImportoBollo").isEmpty());
             EXPECT_EQ(xmlValues(xml, "DettaglioLinee/NumeroLinea"), values({"1"}));
             EXPECT_EQ(xmlValues(xml, "DatiRiepilogo/Natura"), values({"N2.2"}));
             EXPECT_EQ(xmlValues(xml, "ImportoTotaleDocumento"), values({"77.47"}));
         }},
        {"taxable_77_48_absorbed",
         [](InvoiceDraft &d) {
             d.lines = {line("Canone", 100, 7748)};
             d.chargeStampDuty = false;
         },
         [](const QString &xml) {
             // The duty is declared even when the issuer bears it. No line is added for it, so the
             // total and the payment stay at 77.48.
             EXPECT_EQ(xmlValues(xml, "DatiBollo/BolloVirtuale"), values({"SI"}));
             EXPECT_EQ(xmlValues(xml, "DatiBollo/ImportoBollo"), values({"2.00"}));
             EXPECT_EQ(xmlValues(xml, "DettaglioLinee/NumeroLinea"), values({"1"}));
             EXPECT_EQ(xmlValues(xml, "DatiRiepilogo/Natura"), values({"N2.2"}));
             EXPECT_EQ(xmlValues(xml, "ImportoTotaleDocumento"), values({"77.48"}));
             EXPECT_EQ(xmlValues(xml, "ImportoPagamento"), values({"77.48"}));
         }},
        {"taxable_77_48_charged",
         [](InvoiceDraft &d) {
             // Neither line passes the limit alone; their sum, 50.00 + 27.48 = 77.48, does.
             d.lines = {line("A", 100, 5000), line("B", 100, 2748)};
         },
         [](const QString &xml) {
             // The charged duty is a third line after the two of the draft, with its own Natura
             // N1.
             EXPECT_EQ(xmlValues(xml, "DettaglioLinee/NumeroLinea"), values({"1", "2", "3"}));
             EXPECT_EQ(xmlValues(xml, "DettaglioLinee/Natura"), values({"N2.2", "N2.2", "N1"}));
             EXPECT_EQ(xmlValues(xml, "DettaglioLinee/Descrizione").last(),
                       "Imposta di bollo assolta in modo virtuale");
             EXPECT_EQ(xmlValues(xml, "DatiRiepilogo/Natura"), values({"N2.2", "N1"}));
             // The summary has one block for each Natura: the two N2.2 lines are added up to 77.48
             // and the duty stands apart with 2.00, which gives the total of 79.48.
             EXPECT_EQ(xmlValues(xml, "DatiRiepilogo/ImponibileImporto"), values({"77.48", "2.00"}));
             EXPECT_EQ(xmlValues(xml, "ImportoTotaleDocumento"), values({"79.48"}));
             EXPECT_EQ(xmlValues(xml, "ImportoPagamento"), values({"79.48"}));
         }},
        {"euro_and_ellipsis", [](InvoiceDraft &d) { d.lines[0].description = "Canone € 10…"; },
         [](const QString &xml) { EXPECT_EQ(xmlValues(xml, "Descrizione"), values({"Canone EUR 10..."})); }},
        {"emoji_and_greek", [](InvoiceDraft &d) { d.customer.name = "Rossi \U0001F400 Ωmega"; },
         [](const QString &xml) {
             // The emoji and the Greek capital have no replacement and are dropped. The spaces on
             // both sides of the emoji remain, hence two in a row.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione"),
                       values({"Rossi  mega"}));
         }},
        {"tab_in_a_name", [](InvoiceDraft &d) { d.customer.name = "Bianchi\tS.r.l."; },
         [](const QString &xml) {
             // A tab becomes a space and is not dropped, or the two words would run together.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione"),
                       values({"Bianchi S.r.l."}));
         }},
        {"name_of_100_characters",
         [](InvoiceDraft &d) { d.issuer.name = QString(60, 'A') + QString(40, 'B'); },
         [](const QString &xml) {
             // A name is cut at 80 characters: the 60 A and the first 20 of the 40 B.
             EXPECT_EQ(xmlValues(xml, "CedentePrestatore/DatiAnagrafici/Anagrafica/Denominazione"),
                       QStringList{QString(60, 'A') + QString(20, 'B')});
         }},
        {"name_of_80_with_a_euro_sign", [](InvoiceDraft &d) { d.customer.name = QString(79, 'N') + "€"; },
         [](const QString &xml) {
             // Replacement comes before the cut: 79 letters and EUR are 82 characters, and the cut
             // at 80 leaves the E. Cutting first would let 82 through.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione"),
                       QStringList{QString(79, 'N') + "E"});
         }},
        {"thirty_days_from_31_january", [](InvoiceDraft &) {},
         [](const QString &xml) {
             // Calendar days, not a month: 28 days lead from 31 January to 28 February 2025, and
             // the other two to 2 March.
             EXPECT_EQ(xmlValues(xml, "DataScadenzaPagamento"), values({"2025-03-02"}));
         }},
        {"payment_days_0", [](InvoiceDraft &d) { d.paymentDays = 0; },
         [](const QString &xml) {
             // Zero is a valid term and puts the due date on the invoice date.
             EXPECT_EQ(xmlValues(xml, "DataScadenzaPagamento"), values({"2025-01-31"}));
         }},
        {"quantities_and_units",
         [](InvoiceDraft &d) {
             d.lines = {line("Canone", 100, 1000), line("Mezzo", 50, 201)};
             d.lines[1].unit = "mesi €";
         },
         [](const QString &xml) {
             // Quantities have two decimals even when whole. The first line has no unit, so one
             // UnitaMisura appears for two lines. 0.50 × 2.01 is 1.005, written as 1.01, and the
             // taxable sum adds the rounded lines: 10.00 + 1.01.
             EXPECT_EQ(xmlValues(xml, "Quantita"), values({"1.00", "0.50"}));
             EXPECT_EQ(xmlValues(xml, "UnitaMisura"), values({"mesi EUR"}));
             EXPECT_EQ(xmlValues(xml, "PrezzoTotale"), values({"10.00", "1.01"}));
             EXPECT_EQ(xmlValues(xml, "ImponibileImporto"), values({"11.01"}));
         }},
        {"periods",
         [](InvoiceDraft &d) {
             d.lines[0].periodFrom = QDate(2025, 1, 1);
             d.lines[0].periodTo = QDate(2025, 12, 31);
         },
         [](const QString &xml) {
             EXPECT_EQ(xmlValues(xml, "DataInizioPeriodo"), values({"2025-01-01"}));
             EXPECT_EQ(xmlValues(xml, "DataFinePeriodo"), values({"2025-12-31"}));
         }},
        {"iban_in_groups", [](InvoiceDraft &d) { d.iban = "it60 x054 2811 1010 0000 0123 456"; },
         [](const QString &xml) {
             EXPECT_EQ(xmlValues(xml, "IBAN"), values({"IT60X0542811101000000123456"}));
         }},
        {"issuer_vat_with_prefix", [](InvoiceDraft &d) { d.issuer.vatNumber = "IT 123 456 789 03"; },
         [](const QString &xml) {
             // The country has an element of its own, so the number is written without the typed
             // "IT" and without spaces.
             EXPECT_EQ(xmlValues(xml, "CedentePrestatore/DatiAnagrafici/IdFiscaleIVA/IdCodice"),
                       values({"12345678903"}));
         }},
        {"description_of_1000_euro_signs",
         [longEuros](InvoiceDraft &d) { d.lines[0].description = longEuros; },
         [](const QString &xml) {
             EXPECT_EQ(xmlValues(xml, "Descrizione"), QStringList{QString("EUR").repeated(333) + "E"});
         }},
        {"latin_1_kept_other_scripts_removed",
         [](InvoiceDraft &d) {
             d.customer.name = "ÀÈÌÒÙ ß ç Привет 東京";
             d.customer.city = "Forlì";
         },
         [](const QString &xml) {
             // Letters of Latin-1 stay as they are. The Cyrillic and Chinese words go, and the
             // spaces they leave at the end are trimmed.
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/DatiAnagrafici/Anagrafica/Denominazione"),
                       values({"ÀÈÌÒÙ ß ç"}));
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/Sede/Comune"), values({"Forlì"}));
         }},
        {"french_customer_without_postal_code_and_province",
         [](InvoiceDraft &d) {
             d.customer.country = "fr";
             d.customer.vatNumber = "FR12345678901";
             d.customer.postalCode.reset();
             d.customer.province.reset();
             // Clearing the code shows that the seven X come from the country and need no code in
             // the draft. The missing postal code is likewise filled with zeros.
             d.sdiCode.reset();
         },
         [](const QString &xml) {
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/Sede/CAP"), values({"00000"}));
             EXPECT_TRUE(xmlValues(xml, "CessionarioCommittente/Sede/Provincia").isEmpty());
             EXPECT_EQ(xmlValues(xml, "CessionarioCommittente/Sede/Nazione"), values({"FR"}));
             EXPECT_EQ(xmlValues(xml, "CodiceDestinatario"), values({"XXXXXXX"}));
         }},
        {"progressive_zzzzz", [](InvoiceDraft &d) { d.progressive = 60466175; },
         [](const QString &xml) { EXPECT_EQ(xmlValues(xml, "ProgressivoInvio"), values({"ZZZZZ"})); }},
        {"progressive_100000", [](InvoiceDraft &d) { d.progressive = 60466176; },
         [](const QString &xml) { EXPECT_EQ(xmlValues(xml, "ProgressivoInvio"), values({"100000"})); }},
    };
    QMap<QString, QString> files;
    for (const auto &c : cases) {
        InvoiceDraft draft = validDraft();
        c.change(draft);
        // An ASSERT, so a case that validate() refuses ends the test here, before xmllint runs.
        // The EXPECTs in the cases let the others go on.
        ASSERT_EQ(FatturaPa::validate(draft), QList<InvoiceProblem>{}) << c.name;
        const QString xml = FatturaPa::buildXml(draft);
        c.expect(xml);
        // The case name becomes the key and the file name, so it must be unique: a repeated name
        // would replace the earlier file.
        files.insert(QLatin1String(c.name), xml);
    }
    // One file broken by hand, so that a check which never runs cannot pass.
    files.insert(QStringLiteral("broken_postal_code"),
                 FatturaPa::buildXml(validDraft())
                     .replace(QStringLiteral("<CAP>20121</CAP>"), QStringLiteral("<CAP>2012</CAP>")));
    // keys() is sorted like the result of schemaAccepted(), so the lists can be compared as they
    // are, without the file that must be rejected.
    QStringList expected = files.keys();
    expected.removeOne(QStringLiteral("broken_postal_code"));
    EXPECT_EQ(schemaAccepted(files), expected);
}

TEST_F(FatturaPaXmlTest, OneInvoiceByteForByte)
{
    InvoiceDraft draft = validDraft();
    draft.sdiCode = QStringLiteral("ABC12");
    draft.pec = QStringLiteral("fatture@pec.bianchi.it");
    draft.number = QStringLiteral("FPR 12/25");
    draft.progressive = 37;
    // The description holds & and <>, which must come out escaped. 12.00 × 25.00 and 0.50 × 2.01
    // make 301.01, so the duty applies and is charged: the total is 303.01.
    draft.lines = {
        InvoiceLine{QStringLiteral("Rinnovo pacchetto Pro dal 01/01/2025 al 31/12/2025 & moduli <Ticket>"),
                    1200, 2500, QStringLiteral("mesi"), QDate(2025, 1, 1), QDate(2025, 12, 31)},
        line(QStringLiteral("Modulo Presenze"), 50, 201),
    };
    const QString xml = FatturaPa::buildXml(draft);
    QFile expected(QStringLiteral(VANTORO_BILLING_TEST_DATA "/invoice_fpr12.xml"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    // The bytes are compared, so a change of indentation, element order or escaping fails here
    // even if the XML means the same. A wanted change to the writer needs the data file changed
    // with it.
    EXPECT_EQ(xml.toUtf8(), expected.readAll());
    // Keeps the stored file honest: text equal to the expected bytes must also satisfy the schema.
    EXPECT_EQ(schemaAccepted({{QStringLiteral("expected"), xml}}), QStringList{QStringLiteral("expected")});
}

namespace {

// Drafts that vary the valid one with texts, ids and amounts from pools that
// hold valid and invalid values alike.
class DraftGenerator {
public:
    // With a fixed seed a failing draft comes back on the next run. The engine's numbers are set
    // by the C++ standard but those of uniform_int_distribution are not, so another standard
    // library may give other drafts.
    explicit DraftGenerator(unsigned seed) : m_random(seed) {}

    InvoiceDraft next()
    {
        InvoiceDraft d = validDraft();
        // One to three changes. They are drawn independently, so a later one may overwrite the
        // field of an earlier one.
        const int changes = 1 + pick(3);
        for (int i = 0; i < changes; ++i) {
            change(d);
        }
        return d;
    }

private:
    // Gives 0 to count - 1, as both bounds of the distribution are included. count must be at
    // least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    // The pools of texts name const char * as T, because a braced list passed on its own would
    // have to be turned into an element type by the compiler.
    template <typename T> T from(std::initializer_list<T> pool)
    {
        return pool.begin()[pick(int(pool.size()))];
    }

    // Texts that strain the cleaning and the length limits: other scripts, control characters,
    // blanks, long runs. Five of the twelve draws have no readable Latin letter or digit left
    // after cleaning or are made of symbols that grow when replaced.
    QString text()
    {
        switch (pick(12)) {
        case 0:
            return QString::fromUtf8("\U0001F400\U0001F3E0");
        case 1:
            return QStringLiteral("Привет");
        case 2:
            return QString::fromUtf8("Canone € 10…");
        case 3:
            // The literal is split because \x takes in all the hex digits that follow: in one
            // piece, b would become part of the first escape.
            return QStringLiteral("a\x01"
                                  "b\x1F"
                                  "c");
        case 4:
            // 1 to 120 characters, so the length falls on both sides of the 80 allowed for a name.
            return QString(pick(120) + 1, QChar(u'x'));
        case 5:
            // Up to 90 signs that become three letters each: from 27 signs on, the 81 letters
            // exceed a name's 80.
            return QString(pick(90) + 1, QChar(0x20AC));
        case 6:
            return QString::fromUtf8("ÀÈÌÒÙ ß ç \t\n x");
        case 7:
            return QStringLiteral("  ");
        case 8:
            // Up to 1100 ellipses of three dots each, enough to pass the 1000 characters of a
            // description after replacement.
            return QString(pick(1100) + 1, QChar(0x2026));
        case 9:
            return QString::fromUtf8("«Ñ» \u00A0 ÿ");
        case 10:
            return QString::fromUtf16(u"\u200B\uFEFF");
        default:
            return QStringLiteral("Via Roma 1");
        }
    }

    // Leaves the field empty one time in six, so that missing values are tried along with bad
    // ones.
    std::optional<QString> maybe(QString value)
    {
        return pick(6) == 0 ? std::nullopt : std::optional(std::move(value));
    }

    // Makes one random change in place. The cases must stay in step with pick(22): a new one needs
    // a larger count, or it will not be drawn.
    void change(InvoiceDraft &d)
    {
        // The list is not empty here: validDraft() gives one line and the changes only append. The
        // line is drawn before the switch, so this takes a random number even when the case leaves
        // the lines alone.
        InvoiceLine &line = d.lines[pick(int(d.lines.size()))];
        switch (pick(22)) {
        case 0:
            d.issuer.name = text();
            break;
        case 1:
            d.customer.name = text();
            break;
        case 2:
            (pick(2) ? d.issuer : d.customer).address = maybe(text());
            break;
        case 3:
            (pick(2) ? d.issuer : d.customer).city = maybe(text());
            break;
        case 4:
            line.description = text();
            break;
        case 5:
            line.unit = maybe(pick(2) ? text() : QStringLiteral("mesi"));
            break;
        case 6:
            d.customer.country =
                from<const char *>({"IT", "it", "DE", "FR", "D", "", "ITA", "1T", "É", " fr "});
            break;
        case 7:
            // Half of the time the country changes with the number, because the rules for a VAT
            // number depend on it: an Italian number has to meet a foreign country and the
            // reverse.
            if (pick(2) == 0) {
                d.customer.country = from<const char *>({"DE", "FR", "IT"});
            }
            // 00743110158 differs from the valid number in its last digit. The last entry ends in
            // an Arabic-Indic seven, which Unicode counts as a digit, so a check with
            // QChar::isDigit() would let it pass.
            d.customer.vatNumber =
                maybe(from<const char *>({"00743110157", "IT 0074 3110 157", "00743110158", "DE123456789",
                                          "FR 1111111111111111111111111111", "ÀÉ12", "0074311015\u0667"}));
            break;
        case 8:
            d.customer.taxCode = maybe(from<const char *>(
                {"VRDGPP80A01H501U", "VRDGPP80A01H501A", "00743110157", "vrdgpp 80a01 h501u", "X"}));
            break;
        case 9:
            (pick(2) ? d.issuer : d.customer).postalCode = maybe(
                from<const char *>({"20121", "2012", "ABCDE", " 10121 ", "\u0662\u0660\u0661\u0662\u0661"}));
            break;
        case 10:
            (pick(2) ? d.issuer : d.customer).province =
                maybe(from<const char *>({"MI", "mi", "M", "É1", "MIL"}));
            break;
        case 11:
            d.sdiCode =
                maybe(from<const char *>({"ABC1234", "abc1234", "ABC123", "ÀBC1234", "0000000", "ABC 123"}));
            break;
        case 12:
            d.pec =
                maybe(from<const char *>({"fatture@pec.example.it", "a..b@pec.it", "a,b@pec.it", "(a)@pec.it",
                                          "è@pec.it", "a@b", "a b@pec.it", "a@b.it.", ".a@b.it", "a@@b.it"}));
            break;
        case 13:
            // The two long numbers have 21 and 20 characters, one above the limit of the schema
            // and one exactly at it.
            d.number = from<const char *>({"FPR 7/25", "N° 5", "", " ", "123456789012345678901",
                                           "12345678901234567890", "5\t6", "ÀB1", "FPR  7"});
            break;
        case 14:
            line.quantity = from<qint64>({0, 1, 50, 33, 100, -100, 1'000'000'000'000, kMaxHundredths + 1});
            break;
        case 15:
            // At quantity 1.00, 7747 and 7748 fall on the two sides of the stamp duty limit.
            line.unitPrice = from<qint64>({0, 1, 201, 7747, 7748, -5, 1'000'000'000'00, kMaxHundredths});
            break;
        case 16:
            d.iban = maybe(from<const char *>(
                {"IT60X0542811101000000123456", "it60 x054 2811 1010 0000 0123 456", "IT60X054",
                 "IT60X054281110100000012345Ä", "1T60X0542811101000000123456"}));
            break;
        case 17:
            d.issuer.taxCode =
                maybe(from<const char *>({"RSSMRA85T10A562S", "RSSMRA85T10A562T", "01234567897"}));
            break;
        case 18:
            d.issuer.vatNumber =
                maybe(from<const char *>({"12345678903", "IT 123 456 789 03", "12345678904"}));
            break;
        case 19:
            // 0 to 119 days, with the payment on the invoice date included.
            d.paymentDays = pick(120);
            d.chargeStampDuty = pick(2) == 0;
            break;
        case 20:
            // 1 to 60466177. The last two values need six digits in base 36, the others fit in
            // five.
            d.progressive = 1 + std::uniform_int_distribution<qint64>(0, 60466176)(m_random);
            break;
        default:
            // Quantity 0.01 to 5.00 at a price of 0.01 to 90.00. append() may move the elements,
            // so the reference taken above must not be used after it.
            d.lines.append(
                InvoiceLine{text(), 1 + pick(500), 1 + pick(9000), std::nullopt, std::nullopt, std::nullopt});
            break;
        }
    }

    // The single source of chance: one more draw, or one more entry in a pool, changes the drafts
    // that follow.
    std::mt19937 m_random;
};

} // namespace

// Compares two independent judgements of 400 drafts. The comparison runs one way: a draft without
// problems must pass the schema, while one with problems may pass it too, since validate() can
// know rules a schema does not express.
TEST_F(FatturaPaXmlTest, ChecksAndSchemaAgreeOnGeneratedDrafts)
{
    DraftGenerator generator(20250131);
    QMap<QString, QString> files;
    QMap<QString, QList<InvoiceProblem>> problems;
    for (int i = 0; i < 400; ++i) {
        const InvoiceDraft draft = generator.next();
        // Three digits with leading zeros, draft000 to draft399, so the sorted keys keep the order
        // in which the drafts were made.
        const QString name = QStringLiteral("draft%1").arg(i, 3, 10, QLatin1Char('0'));
        // The XML is built before the draft is checked, so buildXml() must return a text for
        // invalid drafts as well.
        files.insert(name, FatturaPa::buildXml(draft));
        problems.insert(name, FatturaPa::validate(draft));
    }
    const QStringList accepted = schemaAccepted(files);
    int withoutProblems = 0;
    for (auto it = problems.cbegin(); it != problems.cend(); ++it) {
        if (it.value().isEmpty()) {
            ++withoutProblems;
            // Prints the whole file on failure, as the temporary copy given to xmllint is gone by
            // then.
            EXPECT_TRUE(accepted.contains(it.key())) << it.key().toStdString() << "\n"
                                                     << files[it.key()].toStdString();
        }
    }
    // The generator must give both kinds, or the agreement says nothing.
    EXPECT_GT(withoutProblems, 40);
    // More than 40 of the 400 files must be rejected, so at most 359 may be accepted. A schema run
    // that let everything through would fail here.
    EXPECT_LT(accepted.size(), files.size() - 40);
}
