// Each redaction rule with a text it changes and a text it leaves alone.
#include "core/diagnostics/debug_log.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugLogRedactionTest, EachRuleHitsWhatItShouldAndNothingElse)
{
    const std::pair<QString, QString> cases[] = {
        // 1. password hashes
        {"salvato pbkdf2$100000$c2FsdA+/=$a2V5==", "salvato [hash nascosto]"},
        {"schema pbkdf2$100000$c2FsdA==", "schema pbkdf2$100000$c2FsdA=="},
        // 2. JSON Web Tokens (the word "token" of the placeholder is then
        // caught by the field rule; the token itself is gone either way)
        {"jwt eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln-_x fine", "jwt [token [nascosto] fine"},
        {"id eyJhbGc.eyJzdWIi.c2ln", "id eyJhbGc.eyJzdWIi.c2ln"},
        // 3. authorisation credentials
        {"header bearer   abc.def-123", "header bearer [nascosto]"},
        {"Basic dXNlcjpwYXNz; ok", "Basic [nascosto]; ok"},
        {"Basically fine", "Basically fine"},
        {"Authorization: Bearer abc123", "Authorization: [nascosto] [nascosto]"},
        // 4. signed-URL parameters
        {"https://s3.example/x?X-Amz-Signature=ab12cd&X-Amz-Date=20260101",
         "https://s3.example/x?X-Amz-Signature=[nascosto]&X-Amz-Date=20260101"},
        {"?x-amz-credential=AKIA/2026/eu", "?x-amz-credential=[nascosto]"},
        {"?X-Amz-Expires=600", "?X-Amz-Expires=600"},
        // 5. service keys
        {"chiave sb_secret_AbC-123_x", "chiave [chiave nascosta]"},
        {"pub sb_publishable_Zz9", "pub [chiave nascosta]"},
        {"posta re_ABCDEFGHijklmnop12", "posta [chiave nascosta]"},
        {"pat sbp_0123456789abcdef0123", "pat [chiave nascosta]"},
        {"breve re_abc123", "breve re_abc123"},
        {"xsb_publishable_abc", "xsb_publishable_abc"},
        // 6. secret-looking fields
        {"password=hunter2", "password=[nascosto]"},
        {R"({"apiKey": "k-1", "id": 3})", R"({"apiKey": "[nascosto]", "id": 3})"},
        {"PWD: 'abc'", "PWD: '[nascosto]'"},
        {"PWD 'abc'", "PWD 'abc'"},
        {"refresh_token:xyz,next", "refresh_token:[nascosto],next"},
        {"passwordless login, tokens: 3", "passwordless login, tokens: 3"},
        // 7. e-mail addresses
        {"utente abc@example.com entra", "utente a***@example.com entra"},
        {"versione 1.2@build", "versione 1.2@build"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(DebugLog::redact(input), expected) << input.toStdString();
    }
}

} // namespace

namespace {

TEST(DebugLogRedactionTest, KnownSecretValuesGoWhereverTheyStand)
{
    // The build's map-tile token is known from the start.
    const QString buildToken = QStringLiteral(
        "pk.dmFudG9yby1kZXZiYWNrZW5kLW1hcC10aWxlLXRva2VuLWxvY2FsLXJ1bnMAAAAAAAA.ZHVtbXktbG9jYWwtdG9rZW");
    if (qEnvironmentVariableIsEmpty("VANTORO_MAPBOX_ACCESS_TOKEN")) {
        EXPECT_FALSE(DebugLog::redact("errore " + buildToken + " fine").contains(buildToken));
    }
    const QString added = QStringLiteral("pk.a-token-set-at-run-time.0123456789");
    EXPECT_EQ(DebugLog::redact("prima " + added), "prima " + added);
    DebugLog::addSecretValue(added);
    const QString lines[] = {
        "url https://t/x@2x?access_token=" + added + "&y=1",
        "nudo " + added + ", poi",
        "Error transferring http://127.0.0.1/t?access_token=" + added + " - server replied: Not Found",
    };
    for (const QString &line : lines) {
        const QString redacted = DebugLog::redact(line);
        EXPECT_FALSE(redacted.contains(added)) << redacted.toStdString();
        EXPECT_TRUE(redacted.contains("nascosto")) << redacted.toStdString();
    }
    EXPECT_EQ(DebugLog::redact("nessun segreto qui"), "nessun segreto qui");
    // Too short to be a secret: never hunted for.
    DebugLog::addSecretValue(QStringLiteral("abc"));
    EXPECT_EQ(DebugLog::redact("abc abc"), "abc abc");
}

} // namespace
