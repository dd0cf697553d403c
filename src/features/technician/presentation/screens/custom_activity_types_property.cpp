// The custom activity types followed for the intervention screen.
#include "features/technician/presentation/screens/custom_activity_types_property.h"

#include "core/company_lists/company_list_providers.h"

ProviderProperty *followCustomActivityTypes(ProviderContainer &container, QObject *parent)
{
    return new ProviderProperty(container, customActivityTypesProvider, parent);
}
