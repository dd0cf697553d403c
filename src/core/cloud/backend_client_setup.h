// The one backend client of the process: the start-up preparation creates it
// from the build settings (backend address and publishable key, which default
// to the local stand-in) and lets it recover its stored session;
// supabaseClientProvider hands it out afterwards.
#pragma once

#include "core/cloud/backend_client.h"

#include <memory>
#include <qcoro/qcorotask.h>

class CredentialStore;

// Creates the process-wide client (replacing an earlier one) and restores the
// session kept in store.
QCoro::Task<void> initializeBackendClient(QUrl baseUrl, QString publishableKey, CredentialStore &store);

// The start-up preparation's step: initializeBackendClient with
// BuildSettings::backendUrl(), BuildSettings::backendPublishableKey() and the
// process-wide credential store. Throws std::invalid_argument for an address
// that is not an absolute http(s) URL.
QCoro::Task<void> prepareBackendClient();

// The client created by the last initialisation; throws std::logic_error
// before the first. Released when the application object goes.
std::shared_ptr<BackendClient> initializedBackendClient();
