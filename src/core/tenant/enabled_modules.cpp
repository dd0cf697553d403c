#include "core/tenant/enabled_modules.h"

QList<CompanyModule> parseEnabledModules(const QString &text)
{
    QList<CompanyModule> modules;
    const auto &names = EnumTraits<CompanyModule>::names;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (name == QLatin1String(names[i].data(), static_cast<qsizetype>(names[i].size()))) {
                const auto module = static_cast<CompanyModule>(i);
                if (!modules.contains(module)) {
                    modules.append(module);
                }
                break;
            }
        }
    }
    return modules;
}
