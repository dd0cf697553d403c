// The program's DemoDataService: the sample data made and removed through the
// office repositories and the backend's sample-data procedures, which meet
// here, above the features.
#pragma once

#include "core/tenant/demo_data_service.h"

#include <memory>

class ProviderContainer;

// The container must outlive the service.
std::shared_ptr<DemoDataService> createDemoDataService(ProviderContainer &container);

// Sets demoDataServiceProvider to createDemoDataService unless a service is
// set already (a test's).
void installDemoDataService(ProviderContainer &container);
