// The desktop credential store: whatever the machine offers (a keychain
// service, or none and memory for each call), values round-trip and a removed
// key reads as absent; and the per-call fallback itself, over a keychain that
// fails and recovers.
#include "platform/fallback_credential_store.h"
#include "platform/keychain_credential_store.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Collects the warnings printed while it lives.
class WarningCapture {
public:
    WarningCapture() { m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines.clear();
    }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg) {
            s_lines.append(message);
        }
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

TEST(KeychainCredentialStoreTest, StoresReadsAndRemovesWithOrWithoutAKeychain)
{
    // A service name of its own keeps a developer's real keychain entries apart.
    KeychainCredentialStore keychain(QStringLiteral("vantoro-credential-store-test"));
    FallbackCredentialStore store(keychain);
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

TEST(FallbackCredentialStoreTest, DecidesPerCallAndLogsTheFirstFailureOnce)
{
    enum class Op { Read, Write, Remove };
    struct Step {
        const char *name;
        bool keychainUp;
        Op op;
        QString written;
        std::optional<QString> read;       // what a Read answers
        std::optional<QString> inKeychain; // what the keychain holds afterwards
    };
    const QList<Step> steps = {
        {"written to the keychain", true, Op::Write, "v1", {}, "v1"},
        {"read from it", true, Op::Read, {}, "v1", "v1"},
        {"the keychain fails: this write stays in memory", false, Op::Write, "v2", {}, "v1"},
        {"read from memory while it fails", false, Op::Read, {}, "v2", "v1"},
        {"back again: memory is newer than the keychain", true, Op::Read, {}, "v2", "v1"},
        {"the next write reaches the keychain", true, Op::Write, "v3", {}, "v3"},
        {"read from the keychain again", true, Op::Read, {}, "v3", "v3"},
        {"a removal while it fails", false, Op::Remove, {}, {}, "v3"},
        {"reads as removed once it is back", true, Op::Read, {}, std::nullopt, "v3"},
        {"a removal that reaches it", true, Op::Remove, {}, {}, std::nullopt},
        {"nothing left", true, Op::Read, {}, std::nullopt, std::nullopt},
    };
    const QString key = QStringLiteral("backend_auth_session");
    FakeCredentialStore keychain;
    FallbackCredentialStore store(keychain);
    WarningCapture warnings;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        keychain.failing = !step.keychainUp;
        switch (step.op) {
        case Op::Read:
            EXPECT_EQ(awaitTask(store.read(key)), step.read);
            break;
        case Op::Write:
            EXPECT_NO_THROW(awaitTask(store.write(key, step.written)));
            break;
        case Op::Remove:
            EXPECT_NO_THROW(awaitTask(store.remove(key)));
            break;
        }
        keychain.failing = false;
        EXPECT_EQ(awaitTask(keychain.read(key)), step.inKeychain);
    }
    // Three calls met a failing keychain; the log says so once.
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(
        warnings.lines().first().startsWith("[Credenziali] archivio protetto del sistema non disponibile "
                                            "(credential store unavailable)"));
}

} // namespace
