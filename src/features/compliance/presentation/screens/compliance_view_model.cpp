/*
 * Builds the page's texts from the localizer's current catalogue whenever a property is read;
 * nothing is cached here. A language change therefore only has to be passed on as changed() for
 * the bindings to read the getters again. The wording comes from the catalogue, the facts and the
 * list of measures from ComplianceFacts.
 */
#include "features/compliance/presentation/screens/compliance_view_model.h"

#include "features/compliance/presentation/screens/compliance_facts.h"
#include "l10n/generated/app_localizations.h"

#include <QVariantMap>

ComplianceViewModel::ComplianceViewModel(ProviderContainer &, Localizer &localizer, QObject *parent)
    : QObject(parent), m_localizer(localizer)
{
    // One signal serves all the properties, since they all depend on the language.
    connect(&m_localizer, &Localizer::languageChanged, this, &ComplianceViewModel::changed);
}

QString ComplianceViewModel::badgeText() const
{
    return m_localizer.catalogue().complianceBadge(ComplianceFacts::kCloudPlatform);
}

QString ComplianceViewModel::introText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    // Platform and provider are the same constants in each language, while the region is built
    // from the catalogue. Passing the same catalogue keeps the sentence in one language.
    return texts.complianceIntro(ComplianceFacts::kCloudPlatform, ComplianceFacts::kInfrastructureProvider,
                                 ComplianceFacts::hostingRegion(texts));
}

QVariantList ComplianceViewModel::pillars() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    // The keys are the contract with the page, which gets plain maps; the icon is a fixed name and
    // is not translated.
    const auto pillar = [](const QString &icon, const QString &title, const QString &description) {
        return QVariantMap{{QStringLiteral("icon"), icon},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("description"), description}};
    };
    return {
        pillar(QStringLiteral("shield_moon"), texts.compliancePillarIntegrityTitle(),
               texts.compliancePillarIntegrityBody()),
        pillar(QStringLiteral("corporate_fare"), texts.compliancePillarIsolationTitle(),
               texts.compliancePillarIsolationBody()),
        pillar(QStringLiteral("fact_check"), texts.compliancePillarHaccpTitle(),
               texts.compliancePillarHaccpBody()),
        pillar(QStringLiteral("gavel"), texts.compliancePillarLegalTitle(),
               texts.compliancePillarLegalBody()),
    };
}

QVariantList ComplianceViewModel::measures() const
{
    QVariantList list;
    for (const ComplianceMeasure &measure : ComplianceFacts::technicalMeasures(m_localizer.catalogue())) {
        list.append(QVariantMap{{QStringLiteral("title"), measure.title},
                                {QStringLiteral("detail"), measure.detail}});
    }
    return list;
}

QString ComplianceViewModel::disclaimerText() const
{
    return ComplianceFacts::legalDisclaimer(m_localizer.catalogue());
}

int ComplianceViewModel::pillarColumns(qreal width)
{
    // The limit itself still gives one column: 720 yields 1, 721 yields 2.
    return width > kTwoColumnsAbove ? 2 : 1;
}
