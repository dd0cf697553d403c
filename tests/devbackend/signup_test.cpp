// The company sign-up of the stand-in from a visitor's requests: start, the
// code from the mail outbox, confirm, then the office's sign-in; every
// refusal code from a real request; the code's expiry and the limit on wrong
// codes; a confirm repeated after the company exists; hostile bodies; and
// that neither the password nor the code is kept anywhere in clear.
#include "devbackend/devbackend_fixture.h"

#include "core/utils/password_hash.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <fstream>
#include <map>

using namespace devbackend_testing;

namespace {

// Has upper-case letters so that the lower-cased variant can be shown not to verify, and is plain
// ASCII so that it can be searched for byte by byte in the dump and the logs.
const char *const kPassword = "Segreto-Pa55!";

// An Italian VAT number with its check digit, from ten digits.
QString italianVat(const QString &tenDigits)
{
    // Digits at even indexes are added as they are; those at odd indexes are doubled, less 9 when
    // the result has two digits. For 0123456789 the sum is 0+2+2+6+4+1+6+5+8+9 = 43, so the check
    // digit is 7 and the number 01234567897.
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int digit = tenDigits.at(i).digitValue();
        if (i % 2 == 1) {
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        }
        sum += digit;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten: 2222222222
    // sums to 30 and gets the check digit 0.
    return tenDigits + QString::number((10 - sum % 10) % 10);
}

class SignupTest : public DevBackendTest {
protected:
    // Gives the tests an existing company, whose office address the email_taken case tries again,
    // and the current versions of the legal documents, without which form() would not be a valid
    // start.
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        visitor.emplace(api().env());
        const HttpResult catalog = visitor->post("/functions/v1/public-catalog", QJsonObject{});
        ASSERT_EQ(catalog.status, 200) << catalog.body;
        for (const QJsonValue &document : catalog.object()["legal"].toArray()) {
            // Keyed by document code, in the shape the sign-up expects back. A code listed twice
            // would leave fewer than the three entries checked below.
            versions.insert(document["code"].toString(), document["version"]);
        }
        ASSERT_EQ(versions.size(), 3);
    }

    // A body that passes the checks of start as it stands. A test changes just the fields it is
    // about, so a refusal can be traced to them.
    QJsonObject form(const QJsonObject &changes = {})
    {
        QJsonObject body{{"action", "start"},
                         {"companyName", "Disinfestazioni Rossi"},
                         {"vatNumber", "IT " + italianVat("0123456789")},
                         {"country", "IT"},
                         {"email", "Titolare@Rossi.example"},
                         {"password", kPassword},
                         {"demoData", true},
                         {"language", "it"},
                         {"legalAccepted", true},
                         {"clausesApproved", true},
                         {"legalVersions", versions}};
        // insert() replaces the value of a key that is already there and adds one that is not.
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            body.insert(it.key(), it.value());
        }
        return body;
    }

    // Checks nothing itself, because many callers expect a refusal and read its status and error.
    HttpResult signup(const QJsonObject &body) { return visitor->post("/functions/v1/company-signup", body); }

    // The code of the last message sent to that address.
    QString mailedCode(const QString &to)
    {
        // Each matching message overwrites the code of the one before, so the newest wins when
        // several starts used one address. The address is compared exactly, capitals included, so
        // pass it as it was typed in the form.
        QString code;
        for (const QJsonValue &message : api().get("/__control/mail").object()["messages"].toArray()) {
            if (message["to"] == to) {
                // The word boundaries accept six digits standing alone, not six out of a longer
                // number.
                code = QRegularExpression("\\b(\\d{6})\\b").match(message["text"].toString()).captured(1);
            }
        }
        // Does not stop the test: the caller gets an empty code and its confirm then fails too.
        EXPECT_FALSE(code.isEmpty()) << "no code mailed to " << to.toStdString();
        return code;
    }

    // start then confirm; the new company code.
    QString createCompany(const QJsonObject &changes = {})
    {
        // Kept in a variable because the mail is looked up under the address actually sent, which
        // the changes may have replaced.
        const QJsonObject body = form(changes);
        const HttpResult started = signup(body);
        EXPECT_EQ(started.status, 200) << started.body;
        const HttpResult confirmed =
            signup(QJsonObject{{"action", "confirm"},
                               {"verificationId", started.object()["verificationId"]},
                               {"code", mailedCode(body["email"].toString())}});
        EXPECT_EQ(confirmed.object()["status"], "created") << confirmed.body;
        // Empty when the confirm was refused, which callers check for.
        return confirmed.object()["companyCode"].toString();
    }

    std::optional<DevBackendClient> visitor;
    QJsonObject versions;
};

TEST_F(SignupTest, ASignedUpCompanysOfficeSignsIn)
{
    const QJsonObject body = form();
    const HttpResult started = signup(body);
    ASSERT_EQ(started.status, 200) << started.body;
    EXPECT_EQ(started.object()["status"], "verify");
    const QJsonValue verificationId = started.object()["verificationId"];
    // The outbox keeps the address as it was typed, so the lookup uses the same capitals.
    const QString code = mailedCode("Titolare@Rossi.example");

    const HttpResult created =
        signup(QJsonObject{{"action", "confirm"}, {"verificationId", verificationId}, {"code", code}});
    ASSERT_EQ(created.status, 200) << created.body;
    EXPECT_EQ(created.object()["status"], "created");
    const QString companyCode = created.object()["companyCode"].toString();
    EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{1,50}$").match(companyCode).hasMatch())
        << companyCode.toStdString();

    // A confirm whose answer got lost, sent again, answers the same company.
    const HttpResult again =
        signup(QJsonObject{{"action", "confirm"}, {"verificationId", verificationId}, {"code", code}});
    // The same id and code are accepted a second time, and the query below finds a single row: the
    // repeat returned the existing company and did not create another.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.object()["companyCode"].toString(), companyCode);
    EXPECT_EQ(
        operatorApi().get("/rest/v1/company_licenses?company_name=eq.Disinfestazioni%20Rossi").array().size(),
        1);

    DevBackendClient office(api().env());
    // Signs in with the address in lower case although it was typed with capitals; the row below
    // still holds the typed form.
    ASSERT_FALSE(office.signIn("titolare@rossi.example", kPassword, companyCode.toStdString()).empty());
    const QJsonObject row =
        office.post("/rest/v1/rpc/current_company_license", QJsonObject{}).array().at(0).toObject();
    EXPECT_EQ(row["company_name"], "Disinfestazioni Rossi");
    EXPECT_EQ(row["admin_email"], "Titolare@Rossi.example");
    // Follows from demoData being true in the form. With false the column stays null, as the test
    // of hostile bodies checks.
    EXPECT_EQ(row["demo_rows"], (QJsonObject{{"state", "requested"}}));
    // The stored hash is the program's form, and it verifies the typed
    // password (the office's sign-in on other devices checks it).
    const QString stored = row["admin_password"].toString();
    EXPECT_TRUE(stored.startsWith("pbkdf2$"));
    EXPECT_TRUE(PasswordHash::verify(QString::fromUtf8(kPassword), stored));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("segreto-pa55!"), stored));
    // The acceptances of the sign-up leave nothing to accept.
    EXPECT_EQ(office.post("/rest/v1/rpc/vantoro_legal_pending", QJsonObject{}).array().size(), 0);
    // The answer is a bare JSON true and not an object, hence json().
    EXPECT_EQ(office.post("/rest/v1/rpc/claim_demo_seeding", QJsonObject{}).json(), QJsonValue(true));

    // Neither the password nor the code is kept or logged in clear.
    const std::map<std::string, std::string> env = standInEnv();
    QProcess dump;
    // pg_dump takes its password from the file named in PGPASSFILE, so it does not have to ask for
    // one. The rest of the environment is passed on unchanged.
    dump.setProcessEnvironment([&] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("PGPASSFILE", QString::fromStdString(env.at("VANTORO_DEVBACKEND_PGPASSFILE")));
        return e;
    }());
    dump.start("/usr/lib/postgresql/15/bin/pg_dump",
               {"-h", "127.0.0.1", "-p", QString::fromStdString(env.at("VANTORO_DEVBACKEND_PG_PORT")), "-U",
                "devbackend_owner", "-d", "vantoro", "--data-only"});
    ASSERT_TRUE(dump.waitForFinished(60000));
    const QByteArray tables = dump.readAllStandardOutput();
    // Proves that the dump really holds the new company's rows. An empty dump would pass the
    // searches below without showing anything; the check of server.log for company-signup serves
    // the same purpose.
    ASSERT_TRUE(tables.contains("Disinfestazioni Rossi")) << dump.readAllStandardError().toStdString();
    const QString envFile = QString::fromUtf8(std::getenv("VANTORO_DEVBACKEND_ENV_FILE"));
    QFile serverLog(envFile.left(envFile.lastIndexOf('/')) + "/server.log");
    ASSERT_TRUE(serverLog.open(QIODevice::ReadOnly));
    const QByteArray logText = serverLog.readAll();
    ASSERT_TRUE(logText.contains("company-signup"));
    const QByteArray requests = QByteArray::fromStdString(api().get("/__control/requests").body);
    // The code as a number of its own (not the digits inside a time, an id
    // or a hash).
    const QRegularExpression codeAlone("(?<![0-9.a-f])" + code + "(?![0-9a-f])");
    // The password may not occur anywhere, while the code counts only as a number of its own:
    // 123456 is found in "code 123456" but not in 1700123456 or 0.123456. The label tells which of
    // the three texts failed.
    for (const auto &[where, text] : {std::pair{"tables", tables}, std::pair{"server.log", logText},
                                      std::pair{"request log", requests}}) {
        EXPECT_FALSE(text.contains(kPassword)) << where << " holds the password";
        EXPECT_FALSE(codeAlone.match(QString::fromUtf8(text)).hasMatch()) << where << " holds the code";
    }
}

TEST_F(SignupTest, EveryRefusalComesFromItsCheck)
{
    // This becomes 11111111115. The company created with it supplies both the used VAT number and
    // the address that the cases below try again.
    const QString usedVat = italianVat("1111111111");
    ASSERT_FALSE(createCompany({{"vatNumber", usedVat}, {"email", "first@company.example"}}).isEmpty());
    // Makes the registry deny one number with a correct check digit, so that vat_not_found is
    // reached and not vat_format.
    ASSERT_EQ(api()
                  .post("/__control/vat-registry",
                        QJsonObject{{"unknown", QJsonArray{"IT" + italianVat("2222222222")}}})
                  .status,
              204);
    // One outdated document among otherwise current ones must be enough for a refusal.
    QJsonObject oldVersions = versions;
    oldVersions.insert("terms", "2020-01-01");

    // Each case spoils one field of a valid form and names the error expected for it. Some use a
    // wrong type, such as a number for the name or "yes" for a boolean; the addresses already
    // taken differ in capitals or a leading space and must still be recognised.
    const struct {
        const char *code;
        QJsonObject changes;
        int status;
    } cases[] = {
        {"company_name", {{"companyName", " R "}}, 400},
        {"company_name", {{"companyName", 42}}, 400},
        {"country", {{"country", "Italia"}}, 400},
        {"vat_format", {{"vatNumber", "01234567890"}}, 400}, // wrong check digit
        {"vat_format", {{"vatNumber", "1234"}}, 400},
        {"email", {{"email", "rossi@example"}}, 400},
        {"password", {{"password", "12345"}}, 400},
        {"legal_required", {{"legalAccepted", false}}, 400},
        {"clauses_required", {{"clausesApproved", "yes"}}, 400},
        {"legal_outdated", {{"legalVersions", QJsonObject{}}}, 409},
        {"legal_outdated", {{"legalVersions", oldVersions}}, 409},
        {"email_taken", {{"email", " OFFICE@a.example"}}, 409},
        {"email_taken", {{"email", "FIRST@company.example"}}, 409},
        {"vat_already_used", {{"vatNumber", "IT" + usedVat}}, 409},
        {"vat_not_found", {{"vatNumber", italianVat("2222222222")}}, 400},
    };
    for (const auto &c : cases) {
        // Each start in a new hour of the stand-in's clock, clear of the start limit.
        api().advanceClock(3601);
        const HttpResult result = signup(form(c.changes));
        EXPECT_EQ(result.status, c.status) << c.code << ": " << result.body;
        // Several cases share an error code, so the message shows the changed fields to tell them
        // apart.
        EXPECT_EQ(result.object()["error"], c.code) << compactJson(c.changes);
    }

    api().advanceClock(3601);
    ASSERT_EQ(api().post("/__control/mail", QJsonObject{{"fail", true}}).status, 204);
    EXPECT_EQ(signup(form()).object()["error"], "email_not_sent");
    // Mail has to work again before the starts below, which expect status 200.
    ASSERT_EQ(api().post("/__control/mail", QJsonObject{{"fail", false}}).status, 204);

    // Ten starts from one address in an hour; the eleventh is refused.
    api().advanceClock(3601);
    // The same address and VAT number go through ten times: a start that was not confirmed
    // reserves neither.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(signup(form()).status, 200) << i;
    }
    const HttpResult limited = signup(form());
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.object()["error"], "rate_limited");
    // One second more than an hour, after which the same visitor may start again.
    api().advanceClock(3601);
    EXPECT_EQ(signup(form()).status, 200);
}

TEST_F(SignupTest, CodesExpireAfterHalfAnHourOrFiveWrongTries)
{
    // Moves the clock on by itself, so the starts of this test do not add up to the hourly limit.
    const auto start = [&]() -> QJsonValue {
        api().advanceClock(3601);
        const HttpResult started = signup(form());
        EXPECT_EQ(started.status, 200) << started.body;
        return started.object()["verificationId"];
    };
    // Returns just the error, which a successful confirm lacks. The last case therefore calls
    // signup() directly and reads the status.
    const auto confirm = [&](const QJsonValue &id, const QString &code) -> QJsonValue {
        return signup(QJsonObject{{"action", "confirm"}, {"verificationId", id}, {"code", code}})
            .object()["error"];
    };

    const QJsonValue late = start();
    // Read before the next start, since all starts here use one address and mailedCode() returns
    // the newest code.
    const QString lateCode = mailedCode("Titolare@Rossi.example");
    // 1801 seconds, one past the half hour.
    api().advanceClock(30 * 60 + 1);
    EXPECT_EQ(confirm(late, lateCode), "code_expired");

    const QJsonValue guessed = start();
    const QString code = mailedCode("Titolare@Rossi.example");
    // Certain to differ from the mailed code, even if that happens to be 000000.
    const QString wrong = code == "000000" ? "000001" : "000000";
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(confirm(guessed, wrong), "code") << i;
    }
    // The fifth wrong try already answers code_expired, and from then on the right code is refused
    // as well.
    EXPECT_EQ(confirm(guessed, wrong), "code_expired");
    EXPECT_EQ(confirm(guessed, code), "code_expired");

    // A malformed id and a well-formed but unknown one get the same answer as an expired code, so
    // the answer does not tell whether an id exists.
    EXPECT_EQ(confirm("not-an-id", code), "code_expired");
    EXPECT_EQ(confirm("00000000-0000-4000-8000-000000000000", code), "code_expired");

    // Within the half hour the right code still creates the company.
    const QJsonValue intime = start();
    const QString intimeCode = mailedCode("Titolare@Rossi.example");
    // 1740 seconds, a minute short of the limit.
    api().advanceClock(29 * 60);
    const HttpResult created =
        signup(QJsonObject{{"action", "confirm"}, {"verificationId", intime}, {"code", intimeCode}});
    EXPECT_EQ(created.object()["status"], "created") << created.body;
}

TEST_F(SignupTest, HostileBodiesAreRefusedOrStoredAsTyped)
{
    // Holds a single quote, an SQL statement, a double quote, an ampersand and a backslash, so a
    // mistake in quoting for SQL or JSON would change the stored name.
    const QString typed = "Rossi'); DROP TABLE public.clients; -- \"&\\";
    const QString code = createCompany({{"companyName", typed}, {"demoData", false}});
    ASSERT_FALSE(code.isEmpty());
    const QJsonObject row = operatorApi()
                                .get("/rest/v1/company_licenses?company_code=eq." + code.toStdString())
                                .array()
                                .at(0)
                                .toObject();
    EXPECT_EQ(row["company_name"].toString(), typed);
    EXPECT_TRUE(row["demo_rows"].isNull());
    // The table named in the typed text still answers, so the statement was stored and not run.
    EXPECT_EQ(operatorApi().get("/rest/v1/clients").status, 200);

    api().advanceClock(3601);
    // The name alone is 70,000 characters long, and the body is refused for its size with 413.
    const HttpResult large = visitor->send("POST", "/functions/v1/company-signup",
                                           compactJson(form({{"companyName", QString(70000, 'x')}})));
    EXPECT_EQ(large.status, 413);
    const HttpResult nul = visitor->send("POST", "/functions/v1/company-signup",
                                         R"({"action":"start","companyName":"Ros\u0000si"})");
    EXPECT_EQ(nul.status, 400);
    // The last two bodies are valid JSON: an object with an unknown action, then an array where an
    // object is needed. Each has its own error code.
    EXPECT_EQ(signup(QJsonObject{{"action", "drop"}}).object()["error"], "invalid_action");
    EXPECT_EQ(visitor->send("POST", "/functions/v1/company-signup", "[1,2]").object()["error"],
              "invalid_request");
}

} // namespace
