// Legal documents: reading catalogue entries, their addresses, and opening
// them through the URL launcher.
#include "core/legal/legal_document.h"

#include "l10n/qstring_printer.h"
#include "support/await_task.h"
#include "support/fake_url_launcher.h"
#include "support/scoped_env.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// QJsonDocument gives an empty object for malformed text, so a typing mistake in a test's JSON
// shows up as missing members and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Kept at file level because qInstallMessageHandler takes a plain function, which has no other
// place to leave the messages.
QStringList capturedLines;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines << message;
}

} // namespace

TEST(LegalDocumentTest, FromJsonTakesTextsAndAnOptionalFlag)
{
    const LegalDocument terms{"terms", "2025-01", "https://legal.example/{lang}/terms/"};
    EXPECT_EQ(
        LegalDocument::fromJson(object(
            R"({"code":"terms","version":"2025-01","url_template":"https://legal.example/{lang}/terms/"})")),
        terms);
    // The flag and the unknown member change nothing in the result: the document equals the one
    // read without them.
    EXPECT_EQ(LegalDocument::fromJson(object(R"({"code":"terms","version":"2025-01",
              "url_template":"https://legal.example/{lang}/terms/","requires_acceptance":true,"extra":1})")),
              terms);

    // Each text breaks one rule: code missing, code a number, version null, address missing, flag
    // not a boolean. The flag may be left out, but it must have the right type when present.
    for (const char *json : {
             R"({"version":"1","url_template":"u"})",
             R"({"code":7,"version":"1","url_template":"u"})",
             R"({"code":"terms","version":null,"url_template":"u"})",
             R"({"code":"terms","version":"1"})",
             R"({"code":"terms","version":"1","url_template":"u","requires_acceptance":"yes"})",
         }) {
        EXPECT_THROW(LegalDocument::fromJson(object(json)), LegalDocumentFormatError) << json;
    }
}

TEST(LegalDocumentTest, AddressesForALanguage)
{
    // The placeholder occurs twice, in the path and in the query, and both places must be filled
    // in.
    const LegalDocument privacy{"privacy", "3", "https://legal.example/{lang}/privacy?lang={lang}"};
    EXPECT_EQ(privacy.url(QStringLiteral("de")),
              QUrl(QStringLiteral("https://legal.example/de/privacy?lang=de")));

    ScopedEnv env;
    // The base ends with a slash, and the result must not double it: language and code follow as
    // "it/terms/".
    env.set("VANTORO_LEGAL_SITE_BASE_URL", "https://legal.example/docs/");
    EXPECT_EQ(LegalDocument::fallbackUrl(QStringLiteral("terms"), QStringLiteral("it")),
              QUrl(QStringLiteral("https://legal.example/docs/it/terms/")));
    // A code from the catalogue stays one segment of the legal site.
    EXPECT_EQ(
        LegalDocument::fallbackUrl(QStringLiteral("../admin"), QStringLiteral("it")).path(QUrl::FullyEncoded),
        QStringLiteral("/docs/it/..%2Fadmin/"));
}

TEST(LegalDocumentTest, OpeningAnswersWhetherTheBrowserTookTheAddress)
{
    FakeUrlLauncher launcher;
    const QUrl page(QStringLiteral("https://legal.example/it/terms/"));
    // The handler applies to the whole process and is put back after the loop. The loop uses only
    // EXPECT, so a failure cannot skip that.
    const QtMessageHandler previous = qInstallMessageHandler(capture);

    // answer and error set up the fake launcher; the other fields are what must come of it. A
    // plain refusal gives false without a log line, while an error gives false with one, even
    // though answer is true. The last two cases also have answer true but must fail before the
    // launcher is asked, because their schemes are not web addresses.
    const struct {
        const char *name;
        QUrl address;
        bool answer;
        std::optional<std::string> error;
        bool expected;
        bool handedOver;
        QString line;
    } cases[] = {
        {"opened", page, true, std::nullopt, true, true, {}},
        {"refused by the system", page, false, std::nullopt, false, true, {}},
        {"error while opening", page, true, "no browser", false, true,
         "[Legal] apertura di https://legal.example/it/terms/ non riuscita: no browser"},
        {"a local file", QUrl(QStringLiteral("file:///etc/passwd")), true, std::nullopt, false, false,
         "[Legal] apertura di file:///etc/passwd non riuscita: non è un indirizzo web"},
        {"another application's scheme", QUrl(QStringLiteral("ms-msdt:/id")), true, std::nullopt, false,
         false, "[Legal] apertura di ms-msdt:/id non riuscita: non è un indirizzo web"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher and the captured lines are shared by the cases, so they are emptied to
        // judge each one alone.
        launcher.opened.clear();
        launcher.answer = c.answer;
        launcher.error = c.error;
        capturedLines.clear();
        EXPECT_EQ(awaitTask(openLegalDocument(c.address)), c.expected);
        // Compares the whole list, so an address opened twice fails too.
        EXPECT_EQ(launcher.opened, c.handedOver ? QList<QUrl>{c.address} : QList<QUrl>{});
        // An empty line in the table means that nothing at all may be logged.
        EXPECT_EQ(capturedLines, c.line.isEmpty() ? QStringList() : QStringList{c.line});
    }
    qInstallMessageHandler(previous);
}
