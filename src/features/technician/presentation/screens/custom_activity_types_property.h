// The company's custom activity types (the office's customActivityTypesProvider)
// as a ProviderProperty of a view model. In a file of its own because the
// office's headers and the label functions of core/i18n each declare the
// warehouse movement direction and cannot meet in one file.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"

#include <QObject>

ProviderProperty *followCustomActivityTypes(ProviderContainer &container, QObject *parent);
