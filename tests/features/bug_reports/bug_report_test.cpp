// Problem reports without the backend: a row read into a BugReport, the ids
// (version 4, RFC 4122 variant), and a device without a backend account.
#include "features/bug_reports/data/bug_report_service.h"
#include "features/bug_reports/domain/bug_report.h"

#include "core/cloud/backend_client.h"
#include "core/diagnostics/debug_log.h"

#include "support/app_sessions.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks how report rows are read and how ids are formed, using JSON literals and no server. rowOf
// turns a literal into the object that BugReport::fromJson takes; a literal that doesn't parse
// gives an empty object. The service is then run with clients that can't send, to see that it
// stops before making a request.
QJsonObject rowOf(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(BugReport, FromJsonReadsEveryColumnAndTheMissingOnesAsNone)
{
    const BugReport full = BugReport::fromJson(rowOf(R"json({
        "id": "0b5e", "created_at": "2026-03-02T10:15:30.123456+00:00", "company_code": "ACME",
        "role": "technician", "reporter": "Mario", "app_version": "1.1.4 (8)", "platform": "debian 12",
        "note": "Si blocca", "log_path": "ACME/bug-reports/0b5e.log", "log_bytes": 2048.9,
        "status": "resolved", "resolved_at": "2026-03-03T08:00:00Z"})json"));
    EXPECT_EQ(full.id, "0b5e");
    // The expected time has no fraction, so the .123456 of the input is dropped. Comparing two
    // QDateTime values compares the instants, which is why the time spec needs its own check.
    EXPECT_EQ(full.createdAt, QDateTime(QDate(2026, 3, 2), QTime(10, 15, 30), Qt::UTC));
    EXPECT_EQ(full.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(full.companyCode, "ACME");
    EXPECT_EQ(full.role, "technician");
    EXPECT_EQ(full.note, "Si blocca");
    EXPECT_TRUE(full.resolved);
    EXPECT_EQ(full.reporter, "Mario");
    EXPECT_EQ(full.appVersion, "1.1.4 (8)");
    EXPECT_EQ(full.platform, "debian 12");
    EXPECT_EQ(full.logPath, "ACME/bug-reports/0b5e.log");
    // 2048.9 is cut to 2048, not rounded up.
    EXPECT_EQ(full.logBytes, 2048);
    EXPECT_EQ(full.resolvedAt, QDateTime(QDate(2026, 3, 3), QTime(8, 0), Qt::UTC));

    const BugReport bare = BugReport::fromJson(rowOf(R"({
        "id": "1", "created_at": "2026-03-02T10:15:30Z", "company_code": null, "role": null, "note": null,
        "status": "open", "log_path": null, "log_bytes": null, "resolved_at": "not a date"})"));
    // A null company, role or note becomes an empty string, while the columns below become
    // nullopt, whether null or absent like reporter.
    EXPECT_EQ(bare.companyCode, "");
    EXPECT_EQ(bare.role, "");
    EXPECT_EQ(bare.note, "");
    EXPECT_FALSE(bare.resolved);
    EXPECT_EQ(bare.reporter, std::nullopt);
    EXPECT_EQ(bare.logPath, std::nullopt);
    EXPECT_EQ(bare.logBytes, std::nullopt);
    // An unreadable resolved_at counts as none; an unreadable created_at makes the whole row
    // refused, as below.
    EXPECT_EQ(bare.resolvedAt, std::nullopt);

    // In turn: no id, no created_at, an id that is a number, and a date that doesn't parse.
    for (const char *refused :
         {R"({"created_at": "2026-03-02T10:15:30Z"})", R"({"id": "1"})",
          R"({"id": 7, "created_at": "2026-03-02T10:15:30Z"})", R"({"id": "1", "created_at": "ieri"})"}) {
        EXPECT_THROW(BugReport::fromJson(rowOf(refused)), std::invalid_argument) << refused;
    }
}

TEST(BugReportService, IdsAreVersionFourUuidsWithTheVariantBits)
{
    // The third group starts with the version, 4. The fourth starts with 8, 9, a or b, the hex
    // digits whose top two bits are 10.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString id = BugReportService::_uuidV4();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // Version 4 leaves 122 random bits, so a repeat within 500 ids would point to a broken
    // generator.
    EXPECT_EQ(seen.size(), 500);
    // The bytes in order, two lower-case digits each, grouped 4-2-2-2-6.
    EXPECT_EQ(BugReportService::_uuidText(QByteArray::fromHex("00112233445566778899aabbccddeeff")),
              "00112233-4455-6677-8899-aabbccddeeff");
}

// Signed in offline (no backend account) or before the client is made:
// nothing is sent and nothing logged.
TEST(BugReportService, WithoutABackendAccountNothingIsSent)
{
    QTemporaryDir dir;
    DebugLog log;
    ASSERT_TRUE(log.init(dir.path()));
    log.add("app", "riga");
    FakeCredentialStore store;
    // The address refuses connections, so an attempted request would have to fail rather than end
    // as notConnected.
    const auto signedOut = std::make_shared<BackendClient>(TestHttpServer::refusingUrl(), "key", store);
    const AppSession session = sessionOf(AppRole::office, "ACME", "Ufficio");
    // The second entry is a null pointer: the service must cope with having no client at all.
    for (const std::shared_ptr<BackendClient> &backend : {signedOut, std::shared_ptr<BackendClient>()}) {
        BugReportService service(backend, log);
        EXPECT_EQ(awaitTask(service.send("Si blocca", session)), BugReportSendResult::notConnected);
    }
    EXPECT_TRUE(log.lines().filter("[segnalazione]").isEmpty());
}

} // namespace
