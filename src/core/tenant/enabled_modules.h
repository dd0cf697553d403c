// The company's feature areas named in a comma-separated list, as billing
// items store their add-on areas.
#pragma once

#include "core/i18n/label_enums.h"

#include <QList>
#include <QString>

// The modules named in the list, each once, in the order of first
// appearance. Parts are trimmed; empty parts and names of no module are
// left out; names are compared exactly (letter case included).
QList<CompanyModule> parseEnabledModules(const QString &text);
