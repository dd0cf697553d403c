/*
 * Chooses the process-wide credential store: the replacement when one has been set, otherwise a
 * desktop store built over the keychain on first use.
 */
#include "platform/credential_store.h"

#include "platform/fallback_credential_store.h"
#include "platform/keychain_credential_store.h"

#include <QCoreApplication>

namespace {
CredentialStore *g_store = nullptr;
} // namespace

CredentialStore &CredentialStore::instance()
{
    if (g_store) {
        return *g_store;
    }
    // Created on first use, after the application object has its name.
    static KeychainCredentialStore keychain(QCoreApplication::applicationName().isEmpty()
                                                ? QStringLiteral("Vantoro")
                                                : QCoreApplication::applicationName());
    // Declared after the keychain it is built on, so it is destroyed first at exit.
    static FallbackCredentialStore desktop(keychain);
    return desktop;
}

void CredentialStore::setInstance(CredentialStore *store)
{
    g_store = store;
}
