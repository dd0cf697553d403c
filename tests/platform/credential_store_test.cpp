// The desktop credential store: whatever the machine offers (a keychain
// service, or none and the in-memory fallback), values round-trip and a
// removed key reads as absent.
#include "platform/keychain_credential_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

TEST(KeychainCredentialStoreTest, StoresReadsAndRemovesWithOrWithoutAKeychain)
{
    // A service name of its own keeps a developer's real keychain entries apart.
    KeychainCredentialStore store(QStringLiteral("vantoro-credential-store-test"));
    const QString key = QStringLiteral("probe");

    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
    awaitTask(store.write(key, QStringLiteral("s3cret ✓")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("s3cret ✓"));
    awaitTask(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("second"));
    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
    awaitTask(store.remove(key));
}
