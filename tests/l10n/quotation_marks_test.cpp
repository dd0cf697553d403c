// The typography of each language, read from the compiled catalogues: the quotation
// marks around a quoted name or label, and the space French writes before a colon.
// A row whose language still shows the English text is skipped; it takes effect as
// soon as that language translates the key.
#include "l10n/generated/app_localizations.h"
#include "l10n/generated/localized_texts.h"

#include "qstring_printer.h"
#include <QMetaProperty>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Text = QString (*)(const AppLocalizations &);

// Free of quotation marks and colons, so whatever mark or phrase colon the tests find comes from
// the catalogue text and not from the argument.
const QString kName = QStringLiteral("Esca 10");

// Default for QuotingKey::quoted: the quoted argument reads the same in each language, so the
// catalogue is ignored.
QString name(const AppLocalizations &)
{
    return kName;
}

// A key whose text quotes something: the text with kName in the quoted argument,
// and what must stand between the marks.
struct QuotingKey {
    // Used for test names and for the straight-quote exceptions, not to look the text up; it has
    // to be kept in step with the accessor called in text. Being part of a GoogleTest name, it may
    // hold only letters, digits and underscores.
    const char *key;
    // A plain function pointer, so the lambdas in the table can't capture anything; fixed
    // arguments are written inside them.
    Text text;
    // Takes the same catalogue as text, so a quoted label is compared in its current translation
    // and not with a copy kept here.
    Text quoted = name;
    // Set when the text quotes another key's label (a button, a field, a premium
    // category): the quotation reads as that label does on screen, though inside a
    // sentence it may start with a small letter.
    const char *labelKey = nullptr;
};

// A key may have several rows if it quotes several labels, as clientDocsIntro does; labelKey then
// keeps their test names apart. A row without labelKey must match its quoted text letter for
// letter, including the last one, which quotes a label all the same. importUnsupportedFormat
// expects a dot inside the marks, before the name.
const QuotingKey quotingKeys[] = {
    {"activityDischarged",
     [](const AppLocalizations &t) {
         // The quantity and unit are fillers; the third argument is the one the text quotes.
         return t.activityDischarged(QStringLiteral("5"), QStringLiteral("g"), kName);
     }},
    {"articlesDeleteArticleBody",
     [](const AppLocalizations &t) { return t.articlesDeleteArticleBody(kName, QStringLiteral("A-7")); }},
    {"articlesDeleteCategoryTitle",
     [](const AppLocalizations &t) { return t.articlesDeleteCategoryTitle(kName); }},
    {"articlesDropHere", [](const AppLocalizations &t) { return t.articlesDropHere(kName); }},
    {"articlesMovedTo",
     [](const AppLocalizations &t) { return t.articlesMovedTo(kName, QStringLiteral("Esche")); }},
    {"campaignDeleteBody", [](const AppLocalizations &t) { return t.campaignDeleteBody(kName); }},
    {"certificationsDeleteBody", [](const AppLocalizations &t) { return t.certificationsDeleteBody(kName); }},
    {"clientFormPortalAccessHelp",
     [](const AppLocalizations &t) { return t.clientFormPortalAccessHelp(kName); }},
    {"clientsDeleteBody", [](const AppLocalizations &t) { return t.clientsDeleteBody(kName); }},
    {"clientsNoMatch", [](const AppLocalizations &t) { return t.clientsNoMatch(kName); }},
    {"docsDeleteBody", [](const AppLocalizations &t) { return t.docsDeleteBody(kName); }},
    {"holidayRegionNoMatch", [](const AppLocalizations &t) { return t.holidayRegionNoMatch(kName); }},
    {"importUnsupportedFormat", [](const AppLocalizations &t) { return t.importUnsupportedFormat(kName); },
     [](const AppLocalizations &) { return QStringLiteral(".") + kName; }},
    {"releasesDeleteBody", [](const AppLocalizations &t) { return t.releasesDeleteBody(kName); }},
    {"reportsDeleteBody",
     [](const AppLocalizations &t) { return t.reportsDeleteBody(kName, QStringLiteral("03/04/2025")); }},
    {"scheduleDeleteBody", [](const AppLocalizations &t) { return t.scheduleDeleteBody(kName); }},
    {"settingsCustomActivitiesRemoveTitle",
     [](const AppLocalizations &t) { return t.settingsCustomActivitiesRemoveTitle(kName); }},
    {"stationsResetQrBody", [](const AppLocalizations &t) { return t.stationsResetQrBody(kName); }},
    {"technicianDeleteBody", [](const AppLocalizations &t) { return t.technicianDeleteBody(kName); }},
    {"techniciansNoMatch", [](const AppLocalizations &t) { return t.techniciansNoMatch(kName); }},
    {"vehicleDeleteBody", [](const AppLocalizations &t) { return t.vehicleDeleteBody(kName); }},
    // Texts that name another key's label.
    {"clientDocsIntro", [](const AppLocalizations &t) { return t.clientDocsIntro(); },
     [](const AppLocalizations &t) { return t.clientDocsVisibleToTechnician(); },
     "clientDocsVisibleToTechnician"},
    {"clientDocsIntro", [](const AppLocalizations &t) { return t.clientDocsIntro(); },
     [](const AppLocalizations &t) { return t.onsiteDocsTitle(); }, "onsiteDocsTitle"},
    {"clientDocsVisibleToTechnicianSwitch",
     [](const AppLocalizations &t) { return t.clientDocsVisibleToTechnicianSwitch(); },
     [](const AppLocalizations &t) { return t.onsiteDocsTitle(); }, "onsiteDocsTitle"},
    {"holidayCalendarSubtitle", [](const AppLocalizations &t) { return t.holidayCalendarSubtitle(); },
     [](const AppLocalizations &t) { return t.premiumHoliday(); }, "premiumHoliday"},
    {"stationsNoEligibleArticles", [](const AppLocalizations &t) { return t.stationsNoEligibleArticles(); },
     [](const AppLocalizations &t) { return t.articleFormTargetActivity(); }, "articleFormTargetActivity"},
    {"supportBody", [](const AppLocalizations &t) { return t.supportBody(); },
     [](const AppLocalizations &t) { return t.bugReportButton(); }, "bugReportButton"},
    {"tourClientVisitaGuidataBody", [](const AppLocalizations &t) { return t.tourClientVisitaGuidataBody(); },
     [](const AppLocalizations &t) { return t.tourReplay(); }, "tourReplay"},
    {"tourOfficeBenvenutoBody", [](const AppLocalizations &t) { return t.tourOfficeBenvenutoBody(); },
     [](const AppLocalizations &t) { return t.tourSkip(); }, "tourSkip"},
    {"tourOfficeDashboardRiquadriBody",
     [](const AppLocalizations &t) { return t.tourOfficeDashboardRiquadriBody(); },
     [](const AppLocalizations &t) { return t.dashboardPending(); }, "dashboardPending"},
    {"tourOfficeDashboardRiquadriBody",
     [](const AppLocalizations &t) { return t.tourOfficeDashboardRiquadriBody(); },
     [](const AppLocalizations &t) { return t.dashboardCriticalStock(); }, "dashboardCriticalStock"},
    {"tourOfficeVisitaGuidataBody", [](const AppLocalizations &t) { return t.tourOfficeVisitaGuidataBody(); },
     [](const AppLocalizations &t) { return t.tourReplay(); }, "tourReplay"},
    {"tourTechnicianVisitaGuidataBody",
     [](const AppLocalizations &t) { return t.tourTechnicianVisitaGuidataBody(); },
     [](const AppLocalizations &t) { return t.tourReplay(); }, "tourReplay"},
    // The welcome of the technician's tour quotes the tour's own skip button.
    {"tourTechnicianBenvenutoBody", [](const AppLocalizations &t) { return t.tourTechnicianBenvenutoBody(); },
     [](const AppLocalizations &t) { return t.tourSkip(); }},
};

// The pair a language puts around a quotation. The same table supplies the marks that must be
// absent from the other languages' texts.
struct Marks {
    const char *language;
    const char *open;
    const char *close;
};

// Rows are built from this table and not from supportedLocales(), so a new language is tested only
// once it has an entry here. German, Polish and Romanian share the opening mark and German differs
// in the closing one, which is why the two are checked separately.
const Marks languageMarks[] = {
    {"it", "\"", "\""}, {"en", "\"", "\""}, {"de", "„", "“"}, {"es", "«", "»"}, {"fr", "«", "»"},
    {"nl", "‘", "’"},   {"pl", "„", "”"},   {"pt", "«", "»"}, {"ro", "„", "”"},
};

// Where a language keeps straight quotes instead of its own marks.
bool keepsStraightQuotes(const QString &language, const QString &key)
{
    // The exception works both ways: for this key in Spanish, straight quotes become the expected
    // pair and the guillemets become foreign marks that fail the test.
    return key == QLatin1String("settingsCustomActivitiesRemoveTitle") &&
           (language == QLatin1String("es") || language == QLatin1String("nl") ||
            language == QLatin1String("pt"));
}

// The space French writes inside guillemets and before a colon: no-break, narrow
// no-break, or the plain space some fixed texts use.
const QString kFrenchSpace = QStringLiteral("[ \u00a0\u202f]");

// Spanish and Portuguese use the same guillemets without inner spaces, so the marks alone can't
// decide whether a space is due.
bool isFrench(const QString &language)
{
    return language == QLatin1String("fr");
}

// One test case: a language, a table entry and the marks expected once the straight-quote
// exceptions are applied.
struct QuoteRow {
    QString language;
    // Points into quotingKeys, which lives as long as the program, so GoogleTest may copy rows
    // freely.
    const QuotingKey *key;
    QString open;
    QString close;
};

// GoogleTest finds this through the parameter's namespace and uses it to describe a failing row;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const QuoteRow &row, std::ostream *out)
{
    *out << row.language.toStdString() << ' ' << row.key->key;
    // Needed to tell apart rows that share a key but quote different labels.
    if (row.key->labelKey)
        *out << ' ' << row.key->labelKey;
}

// Pairs every language with every quoting key. Spanish with vehicleDeleteBody gets guillemets,
// while Spanish with settingsCustomActivitiesRemoveTitle gets straight quotes on both sides.
std::vector<QuoteRow> quoteRows()
{
    std::vector<QuoteRow> rows;
    for (const Marks &marks : languageMarks) {
        const QString language = QString::fromLatin1(marks.language);
        for (const QuotingKey &key : quotingKeys) {
            const bool straight = keepsStraightQuotes(language, QString::fromLatin1(key.key));
            rows.push_back({language, &key, QString::fromUtf8(straight ? "\"" : marks.open),
                            QString::fromUtf8(straight ? "\"" : marks.close)});
        }
    }
    return rows;
}

// Callers that keep using the catalogue must hold the returned pointer; within a single expression
// the temporary is enough.
std::unique_ptr<AppLocalizations> in(const QString &language)
{
    return lookupAppLocalizations(language);
}

// A row waits while its language still shows the English text.
bool stillEnglish(const QString &language, const QString &text, const QString &englishText)
{
    // English is exempt because it equals itself, and all its rows would be skipped. The whole
    // text is compared, arguments included, so both sides must be rendered with the same ones.
    return language != QLatin1String("en") && text == englishText;
}

// What a quotation reads like in a language: the pattern between the marks, which
// French sets off with a space inside its guillemets.
QRegularExpression quotedBetween(const QString &language, const QString &open, const QString &close,
                                 const QString &inner)
{
    // The space is required, not optional, and is a single character. Straight quotes take none,
    // even in French.
    const QString space = isFrench(language) && open != QLatin1String("\"") ? kFrenchSpace : QString();
    // inner is already a pattern and goes in as it is, so callers escape literal text themselves;
    // the marks are escaped here. For French and "Revoir" the result is the opening guillemet, one
    // space of the allowed kinds, the label, one such space and the closing guillemet.
    return QRegularExpression(QRegularExpression::escape(open) + space + inner + space +
                              QRegularExpression::escape(close));
}

// A label as a pattern whose first letter may be either capital or small.
QString labelPattern(const QString &label)
{
    // There is no first letter to build a character class from.
    if (label.isEmpty())
        return label;
    const QString first = label.left(1);
    // "Revoir" becomes [Rr]evoir: either case for the first letter, the rest literal. Both values
    // go in with a single arg() call, so a percent sign in one is not taken for a placeholder.
    return QStringLiteral("[%1%2]").arg(QRegularExpression::escape(first.toUpper()),
                                        QRegularExpression::escape(first.toLower())) +
           QRegularExpression::escape(label.mid(1));
}

// Carries no state; it exists so that each row runs, fails or is skipped as a test of its own.
class QuotationMarksTest : public ::testing::TestWithParam<QuoteRow> {};

} // namespace

TEST_P(QuotationMarksTest, QuotedNameTakesTheLanguagesMarks)
{
    // A reference is enough: GoogleTest keeps the parameter alive while the test runs.
    const QuoteRow &row = GetParam();
    const auto catalogue = in(row.language);
    const QString text = row.key->text(*catalogue);
    // English is rendered through the same function, so both texts carry equal arguments and
    // differ only in wording.
    if (stillEnglish(row.language, text, row.key->text(*in(QStringLiteral("en"))))) {
        GTEST_SKIP() << "still the English text";
    }

    const QString inner = row.key->quoted(*catalogue);
    // With nothing to quote, the pattern would accept an empty pair of marks, so the test stops
    // here.
    ASSERT_FALSE(inner.isEmpty());
    // Labels may change the case of their first letter inside a sentence; names passed as
    // arguments must appear unchanged.
    const QRegularExpression quoted =
        quotedBetween(row.language, row.open, row.close,
                      row.key->labelKey ? labelPattern(inner) : QRegularExpression::escape(inner));
    // The match is a search, so the quotation may stand anywhere in the text and one correct
    // occurrence is enough; the loop below is what catches a wrong mark elsewhere.
    EXPECT_TRUE(quoted.match(text).hasMatch())
        << text.toStdString() << "\nexpected " << quoted.pattern().toStdString();
    // No other language's marks (nor straight quotes where the language has its own);
    // the Dutch closing mark doubles as the apostrophe and is left alone.
    for (const Marks &other : languageMarks) {
        for (const char *mark : {other.open, other.close}) {
            const QString m = QString::fromUtf8(mark);
            // Compared by mark and not by language, because languages share marks: a German row
            // accepts the low opening mark it has in common with Polish but rejects the Polish
            // closing one. The whole text is scanned, so filler arguments must not contain marks
            // either.
            if (m != row.open && m != row.close && m != QStringLiteral("\u2019")) {
                EXPECT_FALSE(text.contains(m)) << text.toStdString() << "\nholds " << mark;
            }
        }
    }
}

// The third argument builds the test name, such as es_supportBody_bugReportButton. Names must be
// unique within the suite, so a key listed twice needs a different labelKey in each row.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, QuotationMarksTest, ::testing::ValuesIn(quoteRows()),
                         [](const ::testing::TestParamInfo<QuoteRow> &info) {
                             const QuotingKey &key = *info.param.key;
                             return info.param.language.toStdString() + "_" + key.key +
                                    (key.labelKey ? std::string("_") + key.labelKey : std::string());
                         });

// A quotation that only resembles the label does not pass.
TEST(LabelPatternTest, OnlyTheFirstLetterMayChangeCase)
{
    // The label starts with a letter outside ASCII, so this also shows that the case change works
    // for Polish letters.
    const QRegularExpression polish =
        quotedBetween(QStringLiteral("pl"), QStringLiteral("„"), QStringLiteral("”"),
                      labelPattern(QStringLiteral("Świąteczna")));
    EXPECT_TRUE(polish.match(QStringLiteral("dodatek dla kategorii „Świąteczna”.")).hasMatch());
    EXPECT_TRUE(polish.match(QStringLiteral("dodatek „świąteczna”.")).hasMatch());
    // A different ending is another word, although it shares the stem and the marks.
    EXPECT_FALSE(polish.match(QStringLiteral("dodatek „świąteczny”.")).hasMatch());
    // Capitals beyond the first letter don't match, since the pattern is not case-insensitive as a
    // whole.
    EXPECT_FALSE(polish.match(QStringLiteral("dodatek „ŚWIĄTECZNA”.")).hasMatch());
    const QRegularExpression french =
        quotedBetween(QStringLiteral("fr"), QStringLiteral("«"), QStringLiteral("»"),
                      labelPattern(QStringLiteral("Revoir")));
    // Plain spaces inside the guillemets are accepted, like the two no-break kinds.
    EXPECT_TRUE(french.match(QStringLiteral("Appuyez sur « Revoir » et")).hasMatch());
    // Right marks and right label, but without the inner spaces the quotation fails.
    EXPECT_FALSE(french.match(QStringLiteral("Appuyez sur «Revoir» et")).hasMatch());
}

namespace {

// Whether every colon that ends a phrase (followed by a space, a line break or the
// end) has a space before it; colons inside times, ratios or addresses don't count.
bool frenchColonsSpaced(const QString &text, int *colons)
{
    static const QRegularExpression phraseColon(QStringLiteral(":(?=\\s|$)"));
    // The same colon with one of the French spaces before it, so its matches are a subset of those
    // of phraseColon.
    static const QRegularExpression spaced(kFrenchSpace + QStringLiteral(":(?=\\s|$)"));
    *colons = int(text.count(phraseColon));
    // Equal counts mean that no phrase colon lacks its space. A text without colons passes with 0
    // == 0, so callers that expect one must check the count as well.
    return text.count(spaced) == *colons;
}

// A French text that has to contain a phrase colon. Quotation marks play no part here, so a key
// may also stand in quotingKeys, as activityDischarged does.
struct ColonKey {
    // Forms the whole test name, so each key can have just one row in colonKeys.
    const char *key;
    Text text;
};

// Arguments must not bring a phrase colon of their own, or it would be counted with those of the
// catalogue text.
const ColonKey colonKeys[] = {
    {"activitiesError", [](const AppLocalizations &t) { return t.activitiesError(kName); }},
    {"activityDischarged",
     [](const AppLocalizations &t) {
         return t.activityDischarged(QStringLiteral("5"), QStringLiteral("g"), kName);
     }},
    {"clientCampaignsTreatedCount",
     [](const AppLocalizations &t) { return t.clientCampaignsTreatedCount(3, 4); }},
    {"clientProfilePhone", [](const AppLocalizations &t) { return t.clientProfilePhone(kName); }},
    {"commonErrorWithDetail", [](const AppLocalizations &t) { return t.commonErrorWithDetail(kName); }},
    {"commonSaveFailed", [](const AppLocalizations &t) { return t.commonSaveFailed(kName); }},
    {"holidayCheckDisappeared", [](const AppLocalizations &t) { return t.holidayCheckDisappeared(2); }},
    {"interventionContact", [](const AppLocalizations &t) { return t.interventionContact(kName); }},
    {"invoiceTotal", [](const AppLocalizations &t) { return t.invoiceTotal(kName); }},
    {"previewSubtitle", [](const AppLocalizations &t) { return t.previewSubtitle(kName, kName); }},
    {"shiftCloseoutShift",
     [](const AppLocalizations &t) {
         // The colons in these times are followed by digits and are not counted, so the one the
         // test needs has to come from the wording.
         return t.shiftCloseoutShift(QStringLiteral("08:00"), QStringLiteral("12:30"));
     }},
    {"whatsappNumberAndNotice",
     [](const AppLocalizations &t) { return t.whatsappNumberAndNotice(kName, 24); }},
};

// The language is fixed because the table is run against French alone.
void PrintTo(const ColonKey &row, std::ostream *out)
{
    *out << "fr " << row.key;
}

class FrenchColonTest : public ::testing::TestWithParam<ColonKey> {};

} // namespace

TEST_P(FrenchColonTest, SpaceBeforeTheColon)
{
    const QString french = QStringLiteral("fr");
    const QString text = GetParam().text(*in(french));
    // While French still shows the English wording, its colons follow English spacing and would
    // fail for no useful reason.
    if (stillEnglish(french, text, GetParam().text(*in(QStringLiteral("en"))))) {
        GTEST_SKIP() << "still the English text";
    }
    int colons = 0;
    EXPECT_TRUE(frenchColonsSpaced(text, &colons)) << text.toStdString();
    // Keeps the check above from passing on a text with no phrase colon. If a translation is
    // reworded without one, its row no longer belongs in the table.
    EXPECT_GT(colons, 0) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, FrenchColonTest, ::testing::ValuesIn(colonKeys),
                         [](const ::testing::TestParamInfo<ColonKey> &info) {
                             return std::string(info.param.key);
                         });

// Beyond the table: every translated French text without arguments.
TEST(FrenchColonSweepTest, EveryTranslatedConstantText)
{
    // Each wrapper is given its own catalogue, so both languages can be read side by side.
    const LocalizedTexts french(in(QStringLiteral("fr")));
    const LocalizedTexts english(in(QStringLiteral("en")));
    const QMetaObject *meta = french.metaObject();
    // Starting at propertyOffset() leaves out properties inherited from the base class, such as
    // QObject's objectName. Texts with arguments are methods and not properties, so this loop
    // doesn't reach them.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString text = property.read(&french).toString();
        // Both objects share one meta-object, so the same property reads the same key in either
        // language. A French text that happens to equal the English one is passed over too.
        if (text == property.read(&english).toString())
            continue; // not translated yet
        // The count is not checked here, since a text without colons is fine in the sweep.
        int colons = 0;
        EXPECT_TRUE(frenchColonsSpaced(text, &colons)) << property.name() << ": " << text.toStdString();
    }
}

TEST(FrenchColonSweepTest, RecognisesPhraseColonsOnly)
{
    // Starts at 0, but each call overwrites it, so the checks below see the count of the latest
    // text.
    int colons = 0;
    EXPECT_TRUE(frenchColonsSpaced(QStringLiteral("Erreur\u00a0: détail"), &colons));
    EXPECT_EQ(colons, 1);
    // Three colons, two in times and one in an address, and none ends a phrase: the count is 0 and
    // the text passes.
    EXPECT_TRUE(frenchColonsSpaced(QStringLiteral("De 22:00 à 05:00, https://exemple.fr"), &colons));
    EXPECT_EQ(colons, 0);
    EXPECT_FALSE(frenchColonsSpaced(QStringLiteral("Erreur: détail"), &colons));
    // The first colon is spaced and ends at a line break, the second is unspaced at the end of the
    // text: one spaced out of two, so the result is false.
    EXPECT_FALSE(frenchColonsSpaced(QStringLiteral("Contact :\nAdresse:"), &colons));
    // The count covers all phrase colons, with or without their space.
    EXPECT_EQ(colons, 2);
}
