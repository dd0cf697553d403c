// Which catalogue a locale gets: language-code rules, unsupported locales, the
// supported list and the locale the views fall back on.
#include "l10n/generated/app_localizations.h"
#include "l10n/generated/app_localizations_pt.h"
#include "l10n/generated/app_localizations_ro.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

TEST(LocaleLookupTest, LanguageDecidesRegardlessOfCountryAndScript)
{
    // An empty language marks a locale that must be refused. The rows mix underscore and hyphen,
    // upper case, a script subtag between language and country, and the old code mo, which gets
    // the Romanian catalogue.
    const struct {
        const char *locale;
        const char *language;
    } cases[] = {
        {"pt_BR", "pt"}, {"pt_PT", "pt"}, {"pt", "pt"},       {"pt-BR", "pt"},    {"mo", "ro"},
        {"mo_MD", "ro"}, {"de_CH", "de"}, {"de-CH", "de"},    {"en_US", "en"},    {"en_GB", "en"},
        {"IT", "it"},    {"nl_BE", "nl"}, {"sr_Latn_RS", ""}, {"zh-Hant-TW", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        const QString locale = QString::fromLatin1(c.locale);
        const QString language = QString::fromLatin1(c.language);
        // isSupported has to agree with the lookup: a true answer promises that the calls below
        // don't throw.
        EXPECT_EQ(AppLocalizationsDelegate::isSupported(locale), !language.isEmpty());
        // Looking up an unsupported locale throws, which the next test covers.
        if (language.isEmpty())
            continue;
        const auto catalogue = lookupAppLocalizations(locale);
        EXPECT_EQ(catalogue->localeName(), language);
        EXPECT_EQ(AppLocalizationsDelegate::load(locale)->localeName(), language);
    }
    // localeName() alone would not prove which class was built. The temporary catalogue outlives
    // the comparison, so the cast pointer is still valid when it is checked.
    EXPECT_NE(dynamic_cast<AppLocalizationsPt *>(lookupAppLocalizations(QStringLiteral("pt_BR")).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<AppLocalizationsRo *>(lookupAppLocalizations(QStringLiteral("mo")).get()),
              nullptr);
}

TEST(LocaleLookupTest, UnsupportedLocaleRaisesTheNamedError)
{
    // "iw" and "in" are deprecated codes too, but of languages without a catalogue.
    for (const char *locale : {"sv", "sv_SE", "iw", "in_ID", "C", ""}) {
        // Three ways to ask must agree on each name: isSupported says no, while lookup and load
        // both throw.
        SCOPED_TRACE(locale);
        const QString name = QString::fromLatin1(locale);
        EXPECT_FALSE(AppLocalizationsDelegate::isSupported(name));
        // Caught by hand instead of with EXPECT_THROW, because the message and the stored locale
        // are checked too.
        try {
            lookupAppLocalizations(name);
            ADD_FAILURE() << "no error";
        } catch (const UnsupportedLocaleError &e) {
            // Only the start of the message is fixed. The name appears in it exactly as passed, so
            // the empty locale shows as a pair of quotes with nothing between.
            const QString expected =
                QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
                    .arg(name);
            EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(expected)) << e.what();
            EXPECT_EQ(e.locale(), name);
        }
        EXPECT_THROW(AppLocalizationsDelegate::load(name), UnsupportedLocaleError);
    }
}

TEST(LocaleLookupTest, NineLanguagesInFixedOrderEachNamingItself)
{
    // The order matters beyond display: the first entry, de, is what views fall back on in the
    // next test.
    const QStringList expected{"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
    EXPECT_EQ(AppLocalizations::supportedLocales(), expected);
    for (const QString &code : expected) {
        EXPECT_EQ(localizationsFor(code)->localeName(), code);
        // A catalogue is never shared: two lookups give two objects.
        EXPECT_NE(lookupAppLocalizations(code).get(), lookupAppLocalizations(code).get());
    }
    EXPECT_FALSE(AppLocalizationsDelegate::shouldReload());
}

TEST(LocaleLookupTest, ViewsFallBackOnTheFirstSupportedLocale)
{
    // With no chosen locale the device list is tried in order: sv-SE has no catalogue, fr-CA gives
    // fr, and en-US is not reached. When nothing matches, or the list is empty, the result is de.
    const struct {
        const char *chosen;
        QStringList device;
        const char *shown;
    } cases[] = {
        {"it", {"de-DE"}, "it"},
        {"mo", {}, "ro"},
        {"", {"sv-SE", "fr-CA", "en-US"}, "fr"},
        {"", {"sv-SE", "ja-JP"}, "de"},
        {"", {}, "de"},
        {"sv", {"en-US"}, "de"}, // a chosen locale is resolved on its own
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(resolveAppLocale(QString::fromLatin1(c.chosen), c.device), QString::fromLatin1(c.shown));
    }
}
