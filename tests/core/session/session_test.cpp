// Per-user scopes of the four roles and the session providers.
#include "core/session/session_providers.h"
#include "core/session/user_scope.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Builds sessions for the four roles with small helpers, then checks the scope text that UserScope
// derives from them and how the session providers answer. A scope joins the role, the company code
// and a digest of the user's identity with underscores, so two sessions share one when all three
// agree. The provider tests change the session through its notifier and read the company code and
// the forced logout reason back from the same container.
AppSession session(AppRole role, const QString &company)
{
    AppSession s;
    s.role = role;
    s.companyCode = company;
    s.displayName = QStringLiteral("Nome");
    return s;
}

// The e-mail varies only to show that it does not count: an operator's identity is "master", so
// the first two cases below expect the same scope.
AppSession operatorSession(const QString &email)
{
    auto s = session(AppRole::superAdmin, QStringLiteral("SUPERADMIN"));
    s.displayName = QStringLiteral("Sviluppatore Master");
    s.email = email;
    return s;
}

// Without an e-mail the identity falls back to "office", so such sessions of one company share a
// single scope.
AppSession officeSession(std::optional<QString> email, const QString &company = QStringLiteral("ACME"))
{
    auto s = session(AppRole::office, company);
    s.email = std::move(email);
    return s;
}

// The identity comes from the id alone ("t42"); the name set here has no part in the scope.
AppSession technicianSession(qint64 id)
{
    auto s = session(AppRole::technician, QStringLiteral("ACME"));
    s.technicianId = id;
    s.technicianName = QStringLiteral("Mario Rossi");
    return s;
}

AppSession clientSession(qint64 id)
{
    auto s = session(AppRole::client, QStringLiteral("ACME"));
    s.clientId = id;
    return s;
}

TEST(UserScopeTest, ScopeOfEachRole)
{
    // The hex digits are the first 16 of the SHA-256 digest of each identity
    // ("master", the e-mail, "office", "t42", "c7").
    const std::pair<AppSession, QString> cases[] = {
        {operatorSession(QStringLiteral("op@vantoro.local")),
         QStringLiteral("superAdmin_SUPERADMIN_fc613b4dfd6736a7")},
        {operatorSession(QStringLiteral("altro@vantoro.local")),
         QStringLiteral("superAdmin_SUPERADMIN_fc613b4dfd6736a7")},
        {officeSession(QStringLiteral("anna@ditta.it")), QStringLiteral("office_ACME_3ce0f0c526b7e2ad")},
        {officeSession(QStringLiteral("  Anna@Ditta.IT ")), QStringLiteral("office_ACME_3ce0f0c526b7e2ad")},
        {officeSession(std::nullopt), QStringLiteral("office_ACME_5cc3f82838ba7260")},
        {officeSession(QStringLiteral("anna@ditta.it"), QStringLiteral("BETA")),
         QStringLiteral("office_BETA_3ce0f0c526b7e2ad")},
        {technicianSession(42), QStringLiteral("technician_ACME_810c27e766995438")},
        {clientSession(7), QStringLiteral("client_ACME_f28d5b0d6f8be0da")},
    };
    // The e-mail is trimmed and its case ignored before hashing, so both spellings of the ACME
    // address give 3ce0f0c526b7e2ad. Under BETA the digits stay the same and only the company part
    // keeps the scopes apart.
    for (const auto &[s, expected] : cases) {
        EXPECT_EQ(UserScope::of(s).text(), expected) << expected.toStdString();
    }
    EXPECT_EQ(UserScope::of(std::optional<AppSession>()), std::nullopt);
}

TEST(UserScopeTest, KeyTextFormAndEquality)
{
    const auto scope = UserScope::of(technicianSession(42));
    // Two underscores part the key's name from the scope, which uses single ones inside.
    EXPECT_EQ(scope.key(QStringLiteral("ui_language")),
              QStringLiteral("ui_language__technician_ACME_810c27e766995438"));
    EXPECT_EQ(scope.toString(), QStringLiteral("UserScope(technician_ACME_810c27e766995438)"));

    const auto a = UserScope::of(officeSession(QStringLiteral("Anna@ditta.it")));
    const auto b = UserScope::of(officeSession(QStringLiteral(" anna@DITTA.it")));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Three sessions make two elements: a and b differ only in case and a leading space and fall
    // together, which a QSet can do only because their hashes agree too.
    EXPECT_EQ(QSet<UserScope>({a, b, scope}).size(), 2);
}

TEST(UserScopeTest, EnumerationTextForms)
{
    // appRoleName gives the bare name that scopes begin with, while toString puts the type in
    // front.
    EXPECT_EQ(appRoleName(AppRole::superAdmin), QStringLiteral("superAdmin"));
    EXPECT_EQ(toString(AppRole::technician), QStringLiteral("AppRole.technician"));
    EXPECT_EQ(toString(ForcedLogoutReason::sessionRevoked),
              QStringLiteral("ForcedLogoutReason.sessionRevoked"));
}

TEST(SessionProvidersTest, CompanyCodeFollowsTheSession)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(sessionProvider), std::nullopt);
    EXPECT_EQ(container.read(currentCompanyCodeProvider), QStringLiteral("DEMO"));

    std::vector<QString> codes;
    // The listener hears changes only, not the value at hand: the "DEMO" read above is missing
    // from the codes, which begin with "ACME" from the sign-in and end with the "DEMO" that the
    // logout brings back.
    auto sub =
        container.listen(currentCompanyCodeProvider, [&](const QString &code) { codes.push_back(code); });
    container.notifier(sessionProvider).setState(technicianSession(42));
    container.notifier(sessionProvider).logout();
    EXPECT_EQ(codes, (std::vector<QString>{"ACME", "DEMO"}));
}

TEST(SessionProvidersTest, ForcedLogoutReasonLeavesTheSessionAlone)
{
    ProviderContainer container;
    container.notifier(sessionProvider).setState(clientSession(7));
    container.notifier(forcedLogoutReasonProvider).setState(ForcedLogoutReason::sessionRevoked);
    EXPECT_EQ(container.read(sessionProvider), clientSession(7));
    // The reason is held apart from the session: setting it signs nobody out, and the logout does
    // not clear it, so it can still be read once the session is gone.
    container.notifier(sessionProvider).logout();
    EXPECT_EQ(container.read(sessionProvider), std::nullopt);
    EXPECT_EQ(container.read(forcedLogoutReasonProvider), ForcedLogoutReason::sessionRevoked);
}

} // namespace
