/*
 * Gathers the texts of the compliance page from the catalogue passed in and stores none of them,
 * so a caller asks again after a language change.
 */
#include "features/compliance/presentation/screens/compliance_facts.h"

#include "l10n/generated/app_localizations.h"

namespace ComplianceFacts {

QString hostingRegion(const AppLocalizations &texts)
{
    return texts.complianceHostingRegion();
}

QList<ComplianceMeasure> technicalMeasures(const AppLocalizations &texts)
{
    // Each pair fills title and detail in that order. Only the encryption detail takes arguments:
    // the fixed code eu-west-1 and the region's name, which comes from hostingRegion so that both
    // places use the same wording.
    return {
        {texts.complianceMeasurePasswordsTitle(), texts.complianceMeasurePasswordsDetail()},
        {texts.complianceMeasureIsolationTitle(), texts.complianceMeasureIsolationDetail()},
        {texts.complianceMeasureServerAuthTitle(), texts.complianceMeasureServerAuthDetail()},
        {texts.complianceMeasureEncryptionTitle(),
         texts.complianceMeasureEncryptionDetail(kRegionCode, hostingRegion(texts))},
        {texts.complianceMeasureOfflineTitle(), texts.complianceMeasureOfflineDetail()},
        {texts.complianceMeasureTraceabilityTitle(), texts.complianceMeasureTraceabilityDetail()},
        {texts.complianceMeasureBackupsTitle(), texts.complianceMeasureBackupsDetail()},
    };
}

QString legalDisclaimer(const AppLocalizations &texts)
{
    return texts.complianceLegalDisclaimer();
}

} // namespace ComplianceFacts
