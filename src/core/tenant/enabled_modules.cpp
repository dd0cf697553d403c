/*
 * Splits the text at commas and matches each trimmed part against the stored module names; "b, a,
 * b" gives b, then a.
 */
#include "core/tenant/enabled_modules.h"

QList<CompanyModule> parseEnabledModules(const QString &text)
{
    QList<CompanyModule> modules;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        for (const CompanyModule module : enumValues<CompanyModule>()) {
            if (name == storedName(module) && !modules.contains(module)) {
                modules.append(module);
            }
        }
    }
    return modules;
}
