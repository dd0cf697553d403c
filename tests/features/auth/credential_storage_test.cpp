// Remembered credentials: which keys each operation touches, in which
// order, what load gives back, and that the operator's credentials are
// never remembered.
#include "core/session/credential_storage.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A fake store that also records every call, in order.
class RecordingStore final : public CredentialStore {
public:
    QStringList calls;
    // Tests set values or the failing flag here directly, which changes the store without adding
    // to calls.
    FakeCredentialStore inner;

    // The overrides are not coroutines: each notes the call and hands back the inner store's task.
    // The order in calls is therefore the order in which the storage made its calls, and a call is
    // noted even when the inner store fails.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        calls << QStringLiteral("read ") + key;
        return inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        // The value is recorded as well, so the expected lists also show which inputs were
        // trimmed.
        calls << QStringLiteral("write ") + key + QLatin1Char('=') + value;
        return inner.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        calls << QStringLiteral("remove ") + key;
        return inner.remove(key);
    }
};

class CredentialStorageTest : public ::testing::Test {
protected:
    // The test of the operator's credentials relies on this address; the other tests use addresses
    // that differ from it.
    void SetUp() override { env.set("VANTORO_OPERATOR_EMAIL", "operator@vantoro.local"); }

    ScopedEnv env;
    RecordingStore store;
    // The storage works on the store above, so the store has to be declared first: members are
    // built in declaration order and destroyed in reverse.
    CredentialStorage storage{store};
};

TEST_F(CredentialStorageTest, SaveWritesEmailPasswordAndCodeInThatOrder)
{
    struct Case {
        std::optional<QString> companyCode;
        QString email;
        QStringList calls;
        std::optional<QString> loadedCode;
    };
    // The e-mail and the code lose their outer blanks, and the e-mail keeps its capitals. The
    // password is stored exactly as given, since blanks can be part of it. A code of blanks only
    // counts as no code, the same as nullopt.
    const Case cases[] = {
        {QStringLiteral(" acme "),
         QStringLiteral("  Tech@Acme.example "),
         {"write saved_login_email=Tech@Acme.example", "write saved_login_password= Pass word ",
          "write saved_login_company_code=acme"},
         QStringLiteral("acme")},
        {QStringLiteral("   "),
         QStringLiteral("tech@acme.example"),
         {"write saved_login_email=tech@acme.example", "write saved_login_password= Pass word ",
          "remove saved_login_company_code"},
         std::nullopt},
        {std::nullopt,
         QStringLiteral("tech@acme.example"),
         {"write saved_login_email=tech@acme.example", "write saved_login_password= Pass word ",
          "remove saved_login_company_code"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        // An older code is planted before each save. In the two cases without a code, load would
        // give back "OLD" if save merely skipped the write instead of removing the key.
        store.inner.values.insert(CredentialStorage::kCompanyCodeKey, QStringLiteral("OLD"));
        store.calls.clear();
        awaitTask(storage.save(c.companyCode, c.email, QStringLiteral(" Pass word ")));
        EXPECT_EQ(store.calls, c.calls);

        store.calls.clear();
        const auto loaded = awaitTask(storage.load());
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded,
                  (SavedCredentials{c.email.trimmed(), QStringLiteral(" Pass word "), c.loadedCode}));
        // The code is read even when none is stored; its absence does not make load fail, unlike
        // that of the e-mail or password.
        EXPECT_EQ(store.calls, QStringList({"read saved_login_email", "read saved_login_password",
                                            "read saved_login_company_code"}));
    }
}

TEST_F(CredentialStorageTest, ClearRemovesTheThreeKeysEmailFirst)
{
    awaitTask(
        storage.save(QStringLiteral("ACME"), QStringLiteral("tech@acme.example"), QStringLiteral("pw")));
    store.calls.clear();
    awaitTask(storage.clear());
    EXPECT_EQ(store.calls, QStringList({"remove saved_login_email", "remove saved_login_password",
                                        "remove saved_login_company_code"}));
    // The whole map is empty, so save left no key behind that clear does not know.
    EXPECT_TRUE(store.inner.values.isEmpty());
    EXPECT_EQ(awaitTask(storage.load()), std::nullopt);
}

TEST_F(CredentialStorageTest, LoadNeedsBothEmailAndPassword)
{
    // First the password is missing, then the e-mail. The company code present in the first case
    // does not make up for it.
    store.inner.values = {{CredentialStorage::kEmailKey, QStringLiteral("tech@acme.example")},
                          {CredentialStorage::kCompanyCodeKey, QStringLiteral("ACME")}};
    EXPECT_EQ(awaitTask(storage.load()), std::nullopt);
    store.inner.values = {{CredentialStorage::kPasswordKey, QStringLiteral("pw")}};
    EXPECT_EQ(awaitTask(storage.load()), std::nullopt);
}

TEST_F(CredentialStorageTest, TheOperatorsCredentialsAreNeverRemembered)
{
    // A technician's credentials are stored first so that the operator's save has something to
    // remove: it must clear what was there, not just skip writing. The second address shows that
    // the comparison ignores case and outer blanks.
    awaitTask(
        storage.save(QStringLiteral("ACME"), QStringLiteral("tech@acme.example"), QStringLiteral("pw")));
    for (const QString &email :
         {QStringLiteral("operator@vantoro.local"), QStringLiteral(" Operator@Vantoro.LOCAL ")}) {
        awaitTask(storage.save(std::nullopt, email, QStringLiteral("secret")));
        EXPECT_TRUE(store.inner.values.isEmpty()) << email.toStdString();
        EXPECT_EQ(awaitTask(storage.load()), std::nullopt);
    }
}

TEST_F(CredentialStorageTest, AFailingStoreFailsTheTask)
{
    store.inner.failing = true;
    EXPECT_THROW(
        awaitTask(storage.save(QStringLiteral("ACME"), QStringLiteral("a@b.c"), QStringLiteral("pw"))),
        std::runtime_error);
    // A failing store is an exception and not nullopt, so callers can tell it from "nothing
    // remembered".
    EXPECT_THROW(awaitTask(storage.load()), std::runtime_error);
}

} // namespace
