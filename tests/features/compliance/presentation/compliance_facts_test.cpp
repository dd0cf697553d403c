// The compliance page's texts in the nine languages: the hosting facts are
// written into them unchanged, the seven measures keep their order, and the
// pillars stand two by two only above 720 pixels.
#include "features/compliance/presentation/screens/compliance_facts.h"
#include "features/compliance/presentation/screens/compliance_view_model.h"
#include "l10n/generated/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// The codes go one by one to Localizer::setLocale, so a language missing from this list is not
// covered by the test.
const QStringList kLanguages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

TEST(ComplianceFactsTest, TheFactsStayTheSameInEveryLanguage)
{
    QStringList regions;
    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        Localizer localizer;
        localizer.setLocale(language);
        const AppLocalizations &t = localizer.catalogue();
        ProviderContainer container;
        const ComplianceViewModel page(container, localizer);

        const QString region = ComplianceFacts::hostingRegion(t);
        regions.append(region);
        EXPECT_EQ(region, t.complianceHostingRegion());
        // The badge needs to hold just one of the facts, while the introduction below must hold
        // all three. The region is looked up in the same catalogue, because its wording changes
        // with the language.
        EXPECT_TRUE(page.badgeText().contains(QStringLiteral("Supabase")));
        for (const QString &fact :
             {QStringLiteral("Supabase"), QStringLiteral("Amazon Web Services"), region}) {
            EXPECT_TRUE(page.introText().contains(fact)) << fact.toStdString();
        }

        const QList<ComplianceMeasure> measures = ComplianceFacts::technicalMeasures(t);
        // Fatal on purpose: the indexes 0, 3 and 6 below would read past the end of a shorter
        // list.
        ASSERT_EQ(measures.size(), 7);
        EXPECT_EQ(measures[0].title, t.complianceMeasurePasswordsTitle());
        EXPECT_EQ(measures[3].title, t.complianceMeasureEncryptionTitle());
        EXPECT_EQ(measures[3].detail,
                  t.complianceMeasureEncryptionDetail(QStringLiteral("eu-west-1"), region));
        // The comparison above would still pass if a translation had lost its placeholder, since
        // both sides come from the same catalogue. This check finds the region code in the
        // finished text.
        EXPECT_TRUE(measures[3].detail.contains(QStringLiteral("eu-west-1")));
        EXPECT_EQ(measures[6].title, t.complianceMeasureBackupsTitle());
        EXPECT_EQ(ComplianceFacts::legalDisclaimer(t), t.complianceLegalDisclaimer());
    }
    // Only the region's name is translated.
    EXPECT_GT(QSet<QString>(regions.begin(), regions.end()).size(), 1);
}

TEST(ComplianceFactsTest, ThePillarsStandTwoByTwoOnlyAboveSevenHundredTwenty)
{
    // The limit itself belongs to the single column: 720 gives 1 and 721 gives 2. The outer widths
    // 350 and 1240 show that nothing flips back further away.
    const struct {
        qreal width;
        int columns;
    } cases[] = {{721, 2}, {720, 1}, {1240, 2}, {350, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(ComplianceViewModel::pillarColumns(c.width), c.columns) << c.width;
    }
}

} // namespace
