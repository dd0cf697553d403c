// The pending legal documents: how the procedure's answer is read, who asks
// at all, and the new query every 30 s while the backend sign-in is not
// active yet (on the fake clock), which stops when nothing watches; and the
// documents that the first question after a later sign-in finds.
#include "core/legal/pending_legal_documents.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/session/session_providers.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("{\"v\":") + json + "}").object().value("v");
}

TEST(PendingLegalDocumentsTest, TheAnswerIsAListOfCatalogueEntries)
{
    const QList<LegalDocument> documents = pendingLegalDocumentsFromJson(
        parse(R"([{"code":"terms","version":"2026-03-01","url_template":"https://l/{lang}/t"},
                  {"code":"cookies","version":"v7","url_template":"https://l/c","requires_acceptance":false}])"));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0], (LegalDocument{"terms", "2026-03-01", "https://l/{lang}/t"}));
    EXPECT_EQ(documents[1].code, QStringLiteral("cookies"));
    EXPECT_TRUE(pendingLegalDocumentsFromJson(parse("[]")).isEmpty());

    for (const char *unusable :
         {R"({"code":"terms"})", "null", R"(["terms"])", R"([{"code":"terms","version":"1"}])",
          R"([{"code":1,"version":"1","url_template":"x"}])"}) {
        EXPECT_THROW(pendingLegalDocumentsFromJson(parse(unusable)), LegalDocumentFormatError) << unusable;
    }
}

AppSession sessionOf(AppRole role)
{
    AppSession session;
    session.role = role;
    session.companyCode = QStringLiteral("ACME");
    return session;
}

TEST(PendingLegalDocumentsTest, OnlyAnOfficeAsksAndWithoutTheBackendSignInItAsksAgainIn30Seconds)
{
    FakeClock clock;
    for (const AppRole role : {AppRole::technician, AppRole::client}) {
        ProviderContainer container;
        container.notifier(sessionProvider).setState(sessionOf(role));
        int values = 0;
        Subscription listening =
            container.listen(pendingLegalDocumentsProvider, [&](const auto &) { ++values; });
        QCoreApplication::processEvents();
        const AsyncValue<QList<LegalDocument>> value = container.read(pendingLegalDocumentsProvider);
        ASSERT_TRUE(value.hasValue());
        EXPECT_TRUE(value.value().isEmpty());
        EXPECT_EQ(clock.activeTimerCount(), 0);
    }

    // An office whose backend client is not signed in yet (none at all here).
    ProviderContainer container;
    container.notifier(sessionProvider).setState(sessionOf(AppRole::office));
    std::optional<Subscription> listening =
        container.listen(pendingLegalDocumentsProvider, [](const auto &) {});
    QCoreApplication::processEvents();
    ASSERT_TRUE(container.read(pendingLegalDocumentsProvider).hasValue());
    EXPECT_TRUE(container.read(pendingLegalDocumentsProvider).value().isEmpty());
    EXPECT_EQ(clock.activeTimerCount(), 1);
    clock.advanceSecs(29);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 1);
    // The run's one-shot timer fires and goes idle; the timer armed now is
    // the next run's, which asked again (and again found no sign-in).
    clock.advanceSecs(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 1);
    clock.advanceSecs(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 1);

    // Nobody watches: the provider goes, and its timer with it.
    listening.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(PendingLegalDocumentsTest, DocumentsWaitingAtTheBackendAreFoundByTheFirstQuestionAfterTheSignIn)
{
    TestHttpServer server;
    server.on("POST", "/auth/v1/token", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"access_token":"access-1","token_type":"bearer","expires_in":3600,)"
                        R"("refresh_token":"refresh-1","user":{"id":"u-1","email":"office@acme.test"}})",
                        "application/json");
    });
    server.on("POST", "/rest/v1/rpc/vantoro_legal_pending",
              [](const httplib::Request &, httplib::Response &res) {
                  res.set_content(R"([{"code":"terms","version":"2026-03-01",)"
                                  R"("url_template":"https://legal.example/{lang}/terms/"}])",
                                  "application/json");
              });
    server.start();

    FakeClock clock;
    FakeCredentialStore store;
    ProviderContainer container;
    awaitTask(initializeBackendClient(container, server.url(), QStringLiteral("key"), store));
    container.notifier(sessionProvider).setState(sessionOf(AppRole::office));
    QList<QList<LegalDocument>> values;
    Subscription listening = container.listen(pendingLegalDocumentsProvider, [&](const auto &value) {
        if (value.hasValue()) {
            values.append(value.value());
        }
    });
    QCoreApplication::processEvents();
    ASSERT_TRUE(container.read(pendingLegalDocumentsProvider).hasValue());
    EXPECT_TRUE(container.read(pendingLegalDocumentsProvider).value().isEmpty());

    // The office was let in on its stored session; the backend sign-in
    // comes after, and nothing asks again until the 30 s are up.
    const std::shared_ptr<BackendClient> client = container.read(supabaseClientProvider).value();
    awaitTask(client->signInWithPassword(QStringLiteral("office@acme.test"), QStringLiteral("secret")));
    QCoreApplication::processEvents();
    const auto asked = [&] {
        int count = 0;
        for (const RecordedRequest &request : server.requests()) {
            count += request.path == "/rest/v1/rpc/vantoro_legal_pending" ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(asked(), 0);
    clock.advanceSecs(29);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked(), 0);

    clock.advanceSecs(1);
    const QList<LegalDocument> expected = {{QStringLiteral("terms"), QStringLiteral("2026-03-01"),
                                            QStringLiteral("https://legal.example/{lang}/terms/")}};
    for (int i = 0; i < 500 && (values.isEmpty() || values.last() != expected); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), expected);
    EXPECT_EQ(asked(), 1);
    // Signed in, the provider arms no further question.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

} // namespace
