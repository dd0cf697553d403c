// The facts of the compliance page: where the data is hosted and the
// technical measures that protect it, as texts of one language. The names
// of the cloud platform, of the infrastructure provider and the region code
// are facts, not words: they are written into the texts unchanged in every
// language.
#pragma once

#include <QList>
#include <QString>

class AppLocalizations;

struct ComplianceMeasure {
    QString title;
    QString detail;
};

namespace ComplianceFacts {

inline const QString kCloudPlatform = QStringLiteral("Supabase");
inline const QString kInfrastructureProvider = QStringLiteral("Amazon Web Services");
inline const QString kRegionCode = QStringLiteral("eu-west-1");

// The name of the hosting region.
QString hostingRegion(const AppLocalizations &texts);
// The seven measures, in the order the page shows them.
QList<ComplianceMeasure> technicalMeasures(const AppLocalizations &texts);
QString legalDisclaimer(const AppLocalizations &texts);

} // namespace ComplianceFacts
