// The pending legal documents: how the procedure's answer is read, who asks
// at all, and the new query every 30 s while the backend sign-in is not
// active yet (on the fake clock), which stops when nothing watches.
#include "core/legal/pending_legal_documents.h"

#include "core/session/session_providers.h"

#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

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

} // namespace
