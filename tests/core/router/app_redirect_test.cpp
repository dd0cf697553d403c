// The redirect as one table: every route, with own and other company rows,
// rows that are not on the device and ids that are not numbers, for a
// visitor without a session and for each of the four roles.
#include "core/router/app_redirect.h"

#include "core/database/app_database.h"
#include "core/router/app_routes.h"

#include "support/await_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kOwn = QStringLiteral("ACME");
const QString kOther = QStringLiteral("BORO");

AppSession sessionOf(AppRole role)
{
    AppSession session;
    session.role = role;
    session.companyCode = role == AppRole::superAdmin ? QStringLiteral("SUPERADMIN") : kOwn;
    session.displayName = QStringLiteral("Utente");
    if (role == AppRole::technician) {
        session.technicianId = 1001;
        session.technicianName = QStringLiteral("Tecnico ACME");
    }
    if (role == AppRole::client) {
        session.clientId = 7;
    }
    return session;
}

class AppRedirectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
        // Rows of the own company (ids ending in 1) and of another one (2);
        // ids ending in 9 are on no table.
        for (const auto &[id, company] : {std::pair{1, kOwn}, std::pair{2, kOther}}) {
            awaitTask(database->insert(InterventionsCompanion::insert(
                QStringLiteral("Cliente"), {.id = 100 + id, .companyCode = company})));
            awaitTask(database->insert(AdulticideCampaignsCompanion::insert(
                QStringLiteral("Adulticida"), {.id = 200 + id, .companyCode = company})));
            awaitTask(database->insert(LarvicideCampaignsCompanion::insert(
                QStringLiteral("Larvicida"), {.id = 300 + id, .companyCode = company})));
        }
    }
    void TearDown() override { database->close(); }

    // Where a navigation to location is sent; "=" when it stays.
    QString redirect(const std::optional<AppSession> &session, const QString &location)
    {
        return awaitTask(appRedirect(session, database, location)).value_or(QStringLiteral("="));
    }

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
};

TEST_F(AppRedirectTest, EveryRouteForEveryRole)
{
    struct Case {
        const char *location;
        // Without a session, then as superAdmin, office, technician, client.
        std::array<const char *, 5> expected;
    };
    const char *sa = "/superadmin";
    const char *of = "/office";
    const char *te = "/technician";
    const char *cl = "/client/7";
    const Case cases[] = {
        {"/", {"=", sa, of, te, cl}},
        {"/signup", {"=", sa, of, te, cl}},
        {"/superadmin", {"/", "=", of, te, cl}},
        {"/office", {"/", sa, "=", te, cl}},
        {"/office?section=2", {"/", sa, "=", te, cl}},
        {"/technician", {"/", sa, of, "=", cl}},
        // Interventions: own company, other company, not on the device, no number.
        {"/technician/101", {"/", sa, of, "=", cl}},
        {"/technician/101?from=calendar", {"/", sa, of, "=", cl}},
        {"/technician/102", {"/", sa, of, te, cl}},
        {"/technician/109", {"/", sa, of, te, cl}},
        {"/technician/abc", {"/", sa, of, te, cl}},
        {"/technician/ 101", {"/", sa, of, te, cl}},
        {"/technician/", {"/", sa, of, te, cl}},
        // Adulticide campaigns; a larvicide id is no adulticide campaign.
        {"/technician/adulticide/201", {"/", sa, of, "=", cl}},
        {"/technician/adulticide/202", {"/", sa, of, te, cl}},
        {"/technician/adulticide/209", {"/", sa, of, te, cl}},
        {"/technician/adulticide/301", {"/", sa, of, te, cl}},
        {"/technician/adulticide/abc", {"/", sa, of, te, cl}},
        {"/technician/adulticide", {"/", sa, of, te, cl}},
        // Larvicide campaigns.
        {"/technician/larvicide/301", {"/", sa, of, "=", cl}},
        {"/technician/larvicide/302", {"/", sa, of, te, cl}},
        {"/technician/larvicide/309", {"/", sa, of, te, cl}},
        {"/technician/larvicide/1e3", {"/", sa, of, te, cl}},
        // The client portal: the own id, another id, no number, no id.
        {"/client/7", {"/", sa, of, te, "="}},
        {"/client/8", {"/", sa, of, te, cl}},
        {"/client/abc", {"/", sa, of, te, cl}},
        {"/client/99999999999999999999", {"/", sa, of, te, cl}},
        {"/client", {"/", sa, of, te, cl}},
        // No such route.
        {"/nowhere", {"/", sa, of, te, cl}},
        {"/office/extra", {"/", sa, of, te, cl}},
    };
    const std::array<std::optional<AppSession>, 5> sessions = {
        std::nullopt, sessionOf(AppRole::superAdmin), sessionOf(AppRole::office),
        sessionOf(AppRole::technician), sessionOf(AppRole::client)};
    const std::array<const char *, 5> who = {"no session", "superAdmin", "office", "technician", "client"};
    for (const Case &c : cases) {
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            EXPECT_EQ(redirect(sessions[i], QString::fromUtf8(c.location)), QString::fromUtf8(c.expected[i]))
                << c.location << " as " << who[i];
        }
    }
}

TEST_F(AppRedirectTest, EveryTargetIsAPageThatStays)
{
    // Whatever the start, one redirect reaches a location that the same
    // session may stay on, and that location is a route whose id, if it has
    // one, is a whole number.
    const QStringList starts = {"/", "/nowhere", "/technician/abc", "/client/abc",
                                "/technician/adulticide/202"};
    for (AppRole role : {AppRole::superAdmin, AppRole::office, AppRole::technician, AppRole::client}) {
        for (const QString &start : starts) {
            const QString target = redirect(sessionOf(role), start);
            const QString landing = target == QStringLiteral("=") ? start : target;
            EXPECT_EQ(redirect(sessionOf(role), landing), QStringLiteral("=")) << start.toStdString();
            const auto page = AppRoutes::match(landing);
            ASSERT_TRUE(page.has_value()) << landing.toStdString();
            EXPECT_TRUE(page->idText.isEmpty() || page->id.has_value()) << landing.toStdString();
        }
    }
}

TEST(AppRoutesTest, HomesAndIds)
{
    EXPECT_EQ(AppRoutes::_homeFor(sessionOf(AppRole::superAdmin)), QStringLiteral("/superadmin"));
    EXPECT_EQ(AppRoutes::_homeFor(sessionOf(AppRole::office)), QStringLiteral("/office"));
    EXPECT_EQ(AppRoutes::_homeFor(sessionOf(AppRole::technician)), QStringLiteral("/technician"));
    EXPECT_EQ(AppRoutes::_homeFor(sessionOf(AppRole::client)), QStringLiteral("/client/7"));

    const std::pair<const char *, std::optional<qint64>> ids[] = {
        {"42", 42},
        {"-3", -3},
        {"007", 7},
        {"", std::nullopt},
        {"+4", std::nullopt},
        {" 4", std::nullopt},
        {"4 ", std::nullopt},
        {"4.0", std::nullopt},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"9223372036854775808", std::nullopt},
    };
    for (const auto &[text, expected] : ids) {
        EXPECT_EQ(AppRoutes::parseWholeNumber(QString::fromUtf8(text)), expected) << text;
    }
}

} // namespace
