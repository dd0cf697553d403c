// The company modules named in a comma-separated list.
#include "core/tenant/enabled_modules.h"

#include <gtest/gtest.h>

TEST(EnabledModulesTest, ParsesTheNamedModules)
{
    using M = CompanyModule;
    const struct {
        const char *text;
        QList<CompanyModule> modules;
    } cases[] = {
        {"", {}},
        {" ,  , ", {}},
        {"campagne", {M::campagne}},
        {" ticket , presenze ", {M::ticket, M::presenze}},
        {"ticket,,articoli", {M::ticket, M::articoli}},
        {"ticket,volantini,compliance", {M::ticket, M::compliance}},
        {"Ticket,CAMPAGNE,mezziaziendali", {}},
        {"articoli,campagne,articoli,schedeSicurezza,campagne",
         {M::articoli, M::campagne, M::schedeSicurezza}},
        {"mezziAziendali,schedeSicurezza,compliance,articoli,campagne,ticket,presenze",
         {M::mezziAziendali, M::schedeSicurezza, M::compliance, M::articoli, M::campagne, M::ticket,
          M::presenze}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseEnabledModules(QString::fromUtf8(c.text)), c.modules);
    }
}
