// SubscriptionService against the backend stand-in: a whole sign-up (start,
// the code from the stand-in's mail outbox, confirm) after which the office
// signs in through authenticate; and how the function calls read answers
// and failures, with faults injected into the stand-in.
#include "features/signup/data/subscription_service.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/database/app_database.h"
#include "features/auth/data/sign_in_service.h"

#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace devbackend_testing;

namespace {

// The diagnostic lines of one test.
QStringList g_lines;
// Takes the place of Qt's message output and passes nothing on, so while it is installed a test's
// log lines exist only in g_lines. That is why the count check further down prints the whole list
// when it fails.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines << message;
}

class SubscriptionServiceTest : public DevBackendTest {
protected:
    void prepare() override
    {
        client = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                 QString::fromStdString(api().env().publishableKey), store);
        // Bounds each request, so that an answer that never comes ends as a failure instead of
        // holding up the run.
        client->setRequestTimeout(std::chrono::seconds(5));
        service.emplace(client);
        // The list is global and outlives the fixture object, so lines of an earlier test would
        // otherwise be counted in this one.
        g_lines.clear();
        // The handler is process-wide; the one it replaces is kept so that TearDown can put it
        // back.
        previousHandler = qInstallMessageHandler(keepLine);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // The versions map a legal document's code to the version being accepted. They are passed in
    // because they have to come from the catalogue just read.
    TrialSignup form(const QMap<QString, QString> &versions)
    {
        TrialSignup signup;
        signup.companyName = QStringLiteral("Derattizzazioni Bianchi");
        signup.vatNumber = QStringLiteral("01234567897");
        signup.country = QStringLiteral("IT");
        signup.email = QStringLiteral("bianchi@example.com");
        signup.password = QStringLiteral("pass-Bianchi");
        signup.demoData = true;
        signup.language = QStringLiteral("de");
        signup.legalAccepted = true;
        signup.clausesApproved = true;
        signup.legalVersions = versions;
        return signup;
    }

    // The code of a failed call, with its status ("email_taken 409"), or
    // "no error".
    template <typename T> QString failure(QCoro::Task<T> task)
    {
        // Only SubscriptionError becomes text. Any other exception leaves through here and fails
        // the test, so a wrong error type cannot pass as an outcome.
        try {
            awaitTask(std::move(task));
            return QStringLiteral("no error");
        } catch (const SubscriptionError &error) {
            // The status is optional: a failure without one gives the bare code, such as
            // "offline".
            return error.status() ? QStringLiteral("%1 %2").arg(error.error()).arg(*error.status())
                                  : error.error();
        }
    }

    // The rule is taken by value, so adding the path leaves the caller's table entry as it was.
    void fault(const char *path, QJsonObject rule)
    {
        rule.insert("path", path);
        api().injectFault(rule);
    }

    FakeCredentialStore store;
    std::shared_ptr<BackendClient> client;
    // Optional because it needs the client, which exists only once prepare() has run.
    std::optional<SubscriptionService> service;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(SubscriptionServiceTest, ASignUpEndsWithTheOfficeSignedIn)
{
    const PublicCatalog catalog = awaitTask(service->publicCatalog());
    QMap<QString, QString> versions;
    QStringList codes;
    for (const LegalDocument &document : catalog.legal) {
        versions.insert(document.code, document.version);
        codes << document.code;
        EXPECT_TRUE(
            document.url(QStringLiteral("de")).toString().endsWith("/legal/de/" + document.code + "/"));
    }
    // Joined in the order received, so this checks the order of the documents as well as which
    // ones there are.
    EXPECT_EQ(codes.join(','), "terms,dpa,privacy");

    const SignupResult started = awaitTask(service->startTrial(form(versions)));
    ASSERT_EQ(started.step, SignupStep::verify);
    ASSERT_TRUE(started.verificationId.has_value());
    QString code;
    for (const QJsonValue &message : api().get("/__control/mail").object()["messages"].toArray()) {
        // Each message overwrites the code, so the last one in the list counts. A text without a
        // separate six-digit number leaves it empty, which the size check below catches.
        code = QRegularExpression("\\b(\\d{6})\\b").match(message["text"].toString()).captured(1);
    }
    ASSERT_EQ(code.size(), 6);

    // The wrong code must differ from the real one: "111111" is sent unless that is the real code,
    // then "222222". The confirm after it uses the same verification id, so one wrong try must not
    // use it up.
    EXPECT_EQ(failure(service->confirmTrial(*started.verificationId, code == "111111" ? "222222" : "111111")),
              "code 400");
    const SignupResult created = awaitTask(service->confirmTrial(*started.verificationId, code));
    ASSERT_EQ(created.step, SignupStep::created);
    ASSERT_TRUE(created.companyCode.has_value());

    QTemporaryDir dir;
    auto database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
    auto cloud = CloudSyncService::create(client, database);
    const AppSession session =
        awaitTask(authenticate(database, cloud, *created.companyCode, QStringLiteral("bianchi@example.com"),
                               QStringLiteral("pass-Bianchi")));
    EXPECT_EQ(session.role, AppRole::office);
    EXPECT_EQ(session.companyCode, *created.companyCode);
    // The office claims the sample data it asked for, once.
    EXPECT_TRUE(awaitTask(service->claimDemoSeeding()));
    EXPECT_FALSE(awaitTask(service->claimDemoSeeding()));
    awaitTask(service->setDemoRows(QJsonObject{{"clients", QJsonArray{1}}}));
    awaitTask(service->setDemoRows(std::nullopt));
    // The cloud service was created with the database, so it is let go before the close. The
    // temporary folder was declared first and is therefore removed last, after the file is closed.
    cloud.reset();
    database->close();
}

TEST_F(SubscriptionServiceTest, AnswersAndFailuresOfTheFunctions)
{
    const char *signup = "/functions/v1/company-signup";
    const struct {
        const char *what;
        QJsonObject rule; // the fault of the next sign-up request, none when empty
        const char *outcome;
    } cases[] = {
        {"an error member with a success status",
         {{"status", 200}, {"body", QJsonObject{{"error", "email_taken"}}}},
         "email_taken"},
        {"the same in an error status",
         {{"status", 409}, {"body", QJsonObject{{"error", "email_taken"}}}},
         "email_taken 409"},
        {"details that are no object", {{"status", 500}, {"body", QJsonArray{"email_taken"}}}, "server 500"},
        {"a numeric error", {{"status", 422}, {"body", QJsonObject{{"error", 7}}}}, "server 422"},
        {"an error status without body", {{"status", 502}, {"html", "<h1>Bad gateway</h1>"}}, "server 502"},
        {"a refusal of the stand-in itself", {}, "company_name 400"},
        {"a dropped connection", {{"drop", true}}, "offline"},
    };
    TrialSignup empty;
    for (const auto &c : cases) {
        if (!c.rule.isEmpty()) {
            fault(signup, c.rule);
        }
        // An error text in the body is the code; without a usable one the code falls back to
        // "server", so a 500 whose body is an array gives "server 500". An error sent with status
        // 200 carries no status, hence plain "email_taken".
        EXPECT_EQ(failure(service->startTrial(empty)), c.outcome) << c.what;
    }
    const QStringList unreachable = g_lines.filter(QStringLiteral("[Abbonamento]"));
    // Of all the cases above only the dropped connection writes a line; refusals answered by the
    // server write none.
    ASSERT_EQ(unreachable.size(), 1) << g_lines.join('\n').toStdString();
    EXPECT_TRUE(unreachable.first().startsWith("[Abbonamento] company-signup non raggiungibile: "));

    // Answers that are no object, or whose error is no text, are data.
    fault(signup, {{"status", 200}, {"body", QJsonArray{1, 2}}});
    // An array has no members to read, so the step falls back to created and the company code
    // stays unset.
    SignupResult result = awaitTask(service->startTrial(empty));
    EXPECT_EQ(result.step, SignupStep::created);
    EXPECT_FALSE(result.companyCode.has_value());
    fault(signup, {{"status", 200},
                   {"body", QJsonObject{{"error", 7}, {"status", "verify"}, {"verificationId", "v"}}}});
    // The numeric error is ignored under a success status, while the same value under 422 above
    // was a failure.
    result = awaitTask(service->confirmTrial("v", "123456"));
    EXPECT_EQ(result.step, SignupStep::verify);
    EXPECT_EQ(result.verificationId, "v");

    const char *catalog = "/functions/v1/public-catalog";
    fault(catalog, {{"status", 200}, {"body", QJsonObject{{"plans", QJsonArray{}}}}});
    // A catalogue without a "legal" member gives an empty list, but an entry holding only code and
    // version makes the whole read throw.
    EXPECT_TRUE(awaitTask(service->publicCatalog()).legal.isEmpty());
    fault(catalog,
          {{"status", 200},
           {"body", QJsonObject{{"legal", QJsonArray{QJsonObject{{"code", "terms"}, {"version", "1"}}}}}}});
    EXPECT_THROW(awaitTask(service->publicCatalog()), LegalDocumentFormatError);
    fault(catalog, {{"status", 503}, {"body", QJsonObject{{"error", "rate_limited"}}}});
    EXPECT_EQ(failure(service->publicCatalog()), "rate_limited 503");
    // Still the one line of the dropped connection: neither the malformed entry nor the 503 added
    // another.
    EXPECT_EQ(g_lines.filter(QStringLiteral("[Abbonamento]")).size(), 1);

    // The sample-data procedures let the client's own errors through.
    EXPECT_THROW(awaitTask(service->claimDemoSeeding()), ServerRefusalError);
}

} // namespace
