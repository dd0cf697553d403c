// The login screen's submission: one sign-in at a time, the session, the
// remembered credentials and the first sync after a sign-in, the three
// refusals, and a screen that went away before the answer.
#include "features/auth/presentation/login_submission.h"

#include "app_container_fixture.h"
#include "features/auth/data/credential_storage.h"

#include <QJsonObject>

using namespace devbackend_testing;

namespace {

const QString kTechnician = QStringLiteral("tech@acme.example");
const QString kTechnicianPass = QStringLiteral("technician-pass-ACME");

using Result = LoginSubmission::Result;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LoginSubmissionTest : public AppContainerTest {};

TEST_F(LoginSubmissionTest, OneSignInAtATimeWhicheverKeyOrButtonSentIt)
{
    LoginSubmission submission(*container);
    QList<bool> busyChanges;
    // The callback asks isBusy() instead of being handed a value, so the submission must change
    // its state before it notifies. The list then reads true, false.
    submission.setOnBusyChanged([&] { busyChanges << submission.isBusy(); });
    const LoginSubmission::Request request{kTechnician, kTechnicianPass, QStringLiteral("ACME"), false};

    // The account is not on the device yet: the first submission waits for
    // the backend, and the enter key pressed meanwhile changes nothing.
    QCoro::Task<Result> first = submission.submit(request);
    // A QCoro task starts running when it is called, up to its first suspension, so the submission
    // is already busy before anything awaits the task.
    EXPECT_TRUE(submission.isBusy());
    // The second call gets its own answer straight away and does not join or queue behind the
    // first.
    EXPECT_EQ(awaitTask(submission.submit(request)), Result::ignored);
    // Tasks can only be moved, hence std::move to hand over the one kept since the start.
    EXPECT_EQ(awaitTask(std::move(first)), Result::signedIn);
    EXPECT_FALSE(submission.isBusy());
    // Exactly one pair of changes: the ignored submission did not notify, and it did not end the
    // busy state of the first.
    EXPECT_EQ(busyChanges, QList<bool>({true, false}));
    const QStringList provisions = request_log_lines::take(api(), [](const QJsonObject &r) {
        return r.value("path").toString() == QStringLiteral("/functions/v1/provision-user");
    });
    // One from the sign-in; the first sync after it may have provisioned too.
    EXPECT_GE(provisions.size(), 1);
    EXPECT_EQ(provisions.first(), QStringLiteral("POST /functions/v1/provision-user 200"));

    // Once it ended, the next submission runs.
    container->notifier(sessionProvider).logout();
    // The same request object is used again, now with the technician's first sign-in behind it.
    EXPECT_EQ(awaitTask(submission.submit(request)), Result::signedIn);
}

TEST_F(LoginSubmissionTest, ASignInSetsTheSessionRemembersOrForgetsAndStartsTheFirstSync)
{
    const QString operatorEmail = QString::fromStdString(api().env().operatorEmail);
    const QString operatorPassword = QString::fromStdString(api().env().operatorPassword);
    struct Case {
        const char *name;
        LoginSubmission::Request request;
        AppRole role;
        // The remembered e-mail, or none.
        std::optional<QString> rememberedEmail;
    };
    // The request fields are e-mail, password, company code and remember, in that order. The last
    // case asks to remember and still expects nothing stored, because the operator's role
    // outweighs the flag.
    const Case cases[] = {
        {"remember, technician",
         {kTechnician, kTechnicianPass, QStringLiteral("acme"), true},
         AppRole::technician,
         kTechnician},
        {"do not remember",
         {kTechnician, kTechnicianPass, QStringLiteral("ACME"), false},
         AppRole::technician,
         std::nullopt},
        {"remember, operator: never remembered",
         {operatorEmail, operatorPassword, QStringLiteral("ACME"), true},
         AppRole::superAdmin,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out of both the app and the backend, so the session and sync
        // checks cannot be met by the case before.
        container->notifier(sessionProvider).logout();
        awaitTask(cloud()->signOutCloud());
        // With older credentials in place, forgetting has to remove something and remembering has
        // to replace it; an empty store could not show the difference.
        awaitTask(CredentialStorage().save(QStringLiteral("OLD"), QStringLiteral("old@acme.example"),
                                           QStringLiteral("old")));
        // A fresh submission for each case, which stays alive through the waits below.
        LoginSubmission submission(*container);
        EXPECT_EQ(awaitTask(submission.submit(c.request)), Result::signedIn);
        ASSERT_TRUE(session().has_value());
        EXPECT_EQ(session()->role, c.role);
        // The store is polled because signedIn may be answered before the credentials are updated.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return remembered.values.value(CredentialStorage::kEmailKey) !=
                   QStringLiteral("old@acme.example");
        }));
        // The code is remembered as typed, so the first case expects "acme" and not "ACME".
        // Without an expected e-mail, load must give nullopt.
        EXPECT_EQ(awaitTask(CredentialStorage().load()),
                  c.rememberedEmail ? std::optional(SavedCredentials{*c.rememberedEmail, c.request.password,
                                                                     c.request.companyCode})
                                    : std::nullopt);
        // The first sync holds the backend sign-in of the user.
        EXPECT_TRUE(QTest::qWaitFor([&] { return holdsCloudSignIn(); }, 10000));
    }
}

TEST_F(LoginSubmissionTest, RefusalsAreResultsAndChangeNothing)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString password;
        Result result;
    };
    // The technician is never on the device in these cases, so each refusal comes from how the
    // backend answers: a plain refusal, a 429, or no answer at all.
    const Case cases[] = {
        {"wrong password", {}, QStringLiteral("wrong"), Result::invalidCredentials},
        {"rate limited",
         [&] {
             api().injectFault(
                 QJsonObject{{"path", "/functions/v1/provision-user"}, {"status", 429}, {"count", 1}});
         },
         kTechnicianPass, Result::tooManyAttempts},
        {"not on the device and backend unreachable",
         [&] {
             // Dropping the connection stands for an unreachable backend, and the path pattern
             // covers all functions, not just provision-user.
             api().injectFault(QJsonObject{{"path", "/functions/v1/*"}, {"drop", true}, {"count", 10}});
         },
         kTechnicianPass, Result::accountNotOnDevice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) {
            c.arrange();
        }
        LoginSubmission submission(*container);
        EXPECT_EQ(awaitTask(submission.submit({kTechnician, c.password, QStringLiteral("ACME"), true})),
                  c.result);
        // A refusal must release the busy state too, or no later submission would run.
        EXPECT_FALSE(submission.isBusy());
        EXPECT_FALSE(session().has_value());
        EXPECT_TRUE(remembered.values.isEmpty());
        // Removes what is left of the injected faults before the next case.
        api().del("/__control/faults");
    }
}

TEST_F(LoginSubmissionTest, AScreenThatWentAwayBeforeTheAnswerChangesNothing)
{
    // The optional lets the test destroy the submission at a chosen moment, while its task is
    // still waiting.
    std::optional<LoginSubmission> submission(std::in_place, *container);
    QCoro::Task<Result> running =
        submission->submit({kTechnician, kTechnicianPass, QStringLiteral("ACME"), true});
    // The task outlives the object that started it, so after it resumes it must notice this before
    // using any member of the submission.
    submission.reset();
    // The credentials are valid, so the missing screen is the only reason for this result. The
    // answer is dropped as a whole: no session is set, and nothing is stored although remember was
    // on.
    EXPECT_EQ(awaitTask(std::move(running)), Result::screenGone);
    EXPECT_FALSE(session().has_value());
    EXPECT_TRUE(remembered.values.isEmpty());
}

} // namespace
