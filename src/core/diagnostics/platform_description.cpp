/*
 * Joins the system's product type and version with one blank, leaving out a version that is blank
 * or that Qt reports as "unknown".
 */
#include "core/diagnostics/platform_description.h"

#include <QSysInfo>

QString platformDescription(const QString &name, const QString &version)
{
    return version.trimmed().isEmpty() ? name : name + QLatin1Char(' ') + version.trimmed();
}

QString platformDescription()
{
    const QString version = QSysInfo::productVersion();
    return platformDescription(QSysInfo::productType(),
                               version == QLatin1String("unknown") ? QString() : version);
}
