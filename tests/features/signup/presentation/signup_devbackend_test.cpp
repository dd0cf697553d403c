// The sign-up page and the legal-update gate against the running backend
// stand-in: the whole road from the form to the signed-in office with the
// code from the stand-in's outbox typed as "123 456"; a code confirmed after
// 30 minutes (the stand-in's clock) sends the form back with its values; new
// terms published while the form is filled clear the acceptances and the
// next start passes; and the gate of the office's pending documents, which
// a technician session never asks for.
#include "app/signup_page.h"

#include "core/cloud/supabase_client_provider.h"
#include "core/legal/pending_legal_documents.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/screens/legal_update_view_model.h"
#include "l10n/generated/app_localizations.h"

#include "core/cloud/request_log_lines.h"
#include "features/auth/app_container_fixture.h"

#include <QRegularExpression>

using namespace devbackend_testing;

namespace {

// Fixture that drives a real page object against the running backend. A test opens a page, fills
// it, starts, settles, and reads the mailed code back from the backend's outbox to confirm it. The
// page shares the fixture's localizer, so expected messages can be read from
// localizer.catalogue().
class SignupDevBackendTest : public AppContainerTest {
protected:
    void prepare() override
    {
        AppContainerTest::prepare();
        localizer.setLocale(QStringLiteral("it"));
    }

    // Returns once the catalogue has arrived, because a start sends the document versions found in
    // it. The check is an EXPECT, so after a ten second timeout the test goes on with a page that
    // has no catalogue.
    std::unique_ptr<SignupViewModel> openPage()
    {
        std::unique_ptr<SignupViewModel> page(createSignupViewModel(*container, localizer, nullptr));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->catalog().has_value(); }, 10000));
        return page;
    }

    static void fillIn(SignupViewModel &page, const QString &email)
    {
        page.setCompanyName(QStringLiteral("Disinfestazioni Verdi"));
        page.setVatNumber(QStringLiteral("12345678903"));
        page.setEmail(email);
        page.setPassword(QStringLiteral("verdi-Pass1"));
        page.setPasswordConfirmation(QStringLiteral("verdi-Pass1"));
        page.setLegalAccepted(true);
        page.setClausesApproved(true);
    }

    // qWaitFor tests its condition before it waits, so one pass of the event loop comes first to
    // give queued work its turn.
    static void settle(SignupViewModel &page)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page.busy(); }, 15000));
    }

    // The six digits of the last message sent to `email`.
    QString mailedCode(const QString &email)
    {
        QString code;
        // Each match overwrites the one before, so the last message in the list wins. The word
        // boundaries keep a longer digit run from matching. With no message for the address the
        // result is empty, and a last message without a code also leaves it empty, which is why
        // the first test checks the size.
        for (const QJsonValue &message : api().get("/__control/mail").object()["messages"].toArray()) {
            if (message["to"].toString() == email) {
                code = QRegularExpression("\\b(\\d{6})\\b").match(message["text"].toString()).captured(1);
            }
        }
        return code;
    }

    Localizer localizer;
};

TEST_F(SignupDevBackendTest, FromTheFormToTheSignedInOffice)
{
    auto page = openPage();
    const QString email = QStringLiteral("verdi@example.com");
    fillIn(*page, email);
    page->start();
    settle(*page);
    ASSERT_EQ(page->step(), SignupViewModel::Step::verify) << page->errorText().toStdString();
    const QString code = mailedCode(email);
    ASSERT_EQ(code.size(), 6);
    // A mailed 123456 is typed as "123 456", so the confirm passes only if the page drops the
    // blank. The size check above makes the split at three sound.
    page->setCode(code.left(3) + QLatin1Char(' ') + code.mid(3));
    page->confirm();
    settle(*page);
    ASSERT_EQ(page->step(), SignupViewModel::Step::done) << page->errorText().toStdString();
    // Taken before entering, to compare with the company code of the session that the sign-in
    // produces.
    const QString companyCode = page->companyCode();
    ASSERT_FALSE(companyCode.isEmpty());

    page->enter();
    // Waits for the session itself, since that is the result the checks below read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session().has_value(); }, 15000));
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->role, AppRole::office);
    EXPECT_EQ(session()->companyCode, companyCode);
    // The first sync brings the new company's row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return holdsCloudSignIn(); }, 15000));
}

TEST_F(SignupDevBackendTest, ACodeConfirmedAfterThirtyMinutesReturnsToTheForm)
{
    auto page = openPage();
    const QString email = QStringLiteral("tardi@example.com");
    fillIn(*page, email);
    page->start();
    settle(*page);
    ASSERT_EQ(page->step(), SignupViewModel::Step::verify);
    // Moves the backend's clock by 31 * 60 = 1860 seconds, one minute past the 1800 that the code
    // lasts. The code typed below is the right one, so only its age can cause the refusal.
    api().advanceClock(31 * 60);
    page->setCode(mailedCode(email));
    page->confirm();
    settle(*page);
    EXPECT_EQ(page->step(), SignupViewModel::Step::form);
    EXPECT_EQ(page->errorText(), localizer.catalogue().signupErrorCodeExpired());
    // The values survive the return to the form, so the second start below needs no new filling
    // in.
    EXPECT_EQ(page->email(), email);
    EXPECT_TRUE(page->legalAccepted());
    // A new start sends a new code.
    page->start();
    settle(*page);
    EXPECT_EQ(page->step(), SignupViewModel::Step::verify) << page->errorText().toStdString();
}

TEST_F(SignupDevBackendTest, TermsPublishedMidFormAreAcceptedAgain)
{
    auto page = openPage();
    fillIn(*page, QStringLiteral("nuove@example.com"));
    // Comes after openPage has loaded the catalogue, so the page still holds the old version of
    // the terms when it starts. The integer division accepts any 2xx status: 204 / 100 is 2.
    ASSERT_EQ(operatorApi()
                      .patch("/rest/v1/legal_documents?code=eq.terms", QJsonObject{{"version", "2031-01-01"}})
                      .status /
                  100,
              2);
    page->start();
    settle(*page);
    EXPECT_EQ(page->errorText(), localizer.catalogue().signupErrorLegalOutdated());
    EXPECT_FALSE(page->legalAccepted());
    EXPECT_FALSE(page->clausesApproved());
    // The page may stop being busy before the catalogue has been loaded again, so wait until the
    // form would send the new version. A start before that would repeat the outdated one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page->trialSignup().legalVersions.value(QStringLiteral("terms")) == "2031-01-01"; },
        10000));
    // The refusal cleared both boxes, and a start without them would stop at the form's own
    // checks.
    page->setLegalAccepted(true);
    page->setClausesApproved(true);
    page->start();
    settle(*page);
    EXPECT_EQ(page->step(), SignupViewModel::Step::verify) << page->errorText().toStdString();
}

TEST_F(SignupDevBackendTest, TheOfficeAcceptsNewDocumentsAndATechnicianIsNeverAsked)
{
    // Turns the provider's state into one comparable string: "terms,privacy" for two documents,
    // empty for none, "(loading)" while there is no settled value. A value still being refreshed
    // counts as loading too, so waiting for an empty string cannot succeed on an old list.
    auto pending = [&] {
        const AsyncValue<QList<LegalDocument>> value = container->read(pendingLegalDocumentsProvider);
        QStringList codes;
        if (value.hasValue() && !value.isLoading()) {
            for (const LegalDocument &document : value.value()) {
                codes << document.code;
            }
        } else {
            codes << QStringLiteral("(loading)");
        }
        return codes.join(',');
    };
    // A technician session: signed in at the backend, never asked.
    AppSession technician;
    technician.role = AppRole::technician;
    technician.companyCode = QStringLiteral("ACME");
    // The cloud session is made active before the technician's session is set, so a missing
    // sign-in cannot be the reason that no request goes out.
    ASSERT_EQ(awaitTask(cloud()->startCloudSession(QStringLiteral("ACME"),
                                                   QString::fromStdString(technicianEmail("ACME")),
                                                   QStringLiteral("technician-pass-ACME"))),
              CloudSessionState::active);
    container->notifier(sessionProvider).setState(technician);
    {
        // This subscription ends with the block; the office part below makes its own.
        Subscription watching = container->listen(pendingLegalDocumentsProvider, [](const auto &) {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending().isEmpty(); }, 5000));
    }
    // An empty list alone proves little, because an answer without documents looks the same. The
    // request log tells "not asked" from "asked, nothing pending".
    const QStringList asked = request_log_lines::take(api(), [](const QJsonObject &request) {
        return request.value("path").toString().contains("vantoro_legal_pending");
    });
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();

    // The office of ACME, after the operator published a new privacy notice.
    ASSERT_EQ(awaitTask(cloud()->startCloudSession(QStringLiteral("ACME"),
                                                   QString::fromStdString(officeEmail("ACME")),
                                                   QStringLiteral("office-pass-ACME"))),
              CloudSessionState::active);
    // Keeps the company code ACME from the copy; only the role changes, so the role is what
    // decides whether the documents are asked for.
    AppSession office = technician;
    office.role = AppRole::office;
    container->notifier(sessionProvider).setState(office);
    Subscription watching = container->listen(pendingLegalDocumentsProvider, [](const auto &) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pending().contains("(loading)"); }, 10000));
    // Accept whatever the seeded company still owes first.
    const AsyncValue<QList<LegalDocument>> owed = container->read(pendingLegalDocumentsProvider);
    // Brings the company to an empty list first, so that the later comparison with "privacy" alone
    // can hold. The wait stays inside the block because the gate must live until its request has
    // been answered.
    if (!owed.value().isEmpty()) {
        LegalUpdateViewModel gate(*container, localizer, owed.value());
        gate.setClausesApproved(true);
        gate.accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending().isEmpty(); }, 10000)) << pending().toStdString();
    }
    ASSERT_EQ(
        operatorApi()
                .patch("/rest/v1/legal_documents?code=eq.privacy", QJsonObject{{"version", "2031-02-01"}})
                .status /
            100,
        2);
    // The patch went straight to the backend, so the provider has to be told to fetch its list
    // again.
    container->invalidate(pendingLegalDocumentsProvider);
    // Compares the whole joined string, so any other pending document would make this time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending() == "privacy"; }, 10000)) << pending().toStdString();

    // Privacy alone: no clauses asked, "p_clauses" false; the list empties.
    LegalUpdateViewModel gate(*container, localizer, container->read(pendingLegalDocumentsProvider).value());
    EXPECT_FALSE(gate.showsClauses());
    // True although setClausesApproved was not called on this gate: with no clauses shown, that
    // box is not required.
    EXPECT_TRUE(gate.canAccept());
    gate.accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending().isEmpty(); }, 10000)) << pending().toStdString();
}

} // namespace
