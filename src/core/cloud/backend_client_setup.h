// The start-up preparation of the backend client: makes the process's one
// client from the build settings (backend address and publishable key, which
// default to the local stand-in), hands it to supabaseClientProvider's holder
// in the given container, lets it recover its stored session, and then marks
// the provider ready. Every failure is thrown through the returned task.
#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

class CredentialStore;
class ProviderContainer;

// Makes the client (replacing an earlier one) and restores the session kept
// in store. An address that is not an absolute http(s) URL fails the task
// with std::invalid_argument and leaves that error in the provider. The
// container is used only before the task first suspends; disposing it while
// the session is being restored ends the preparation quietly.
QCoro::Task<void> initializeBackendClient(ProviderContainer &container, QUrl baseUrl, QString publishableKey,
                                          CredentialStore &store);

// initializeBackendClient with BuildSettings::backendUrl(),
// BuildSettings::backendPublishableKey() and the process-wide credential store.
QCoro::Task<void> prepareBackendClient(ProviderContainer &container);
