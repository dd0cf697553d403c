// The operator's console in C++: what the registry's dialogs read from their
// fields, the snack bars of a refused write, the dialogs' writes over a
// local registry (stored, refused with the dialog kept open, nothing stored
// for a blank field), and the shell: its sections, the clamped selection,
// the tour's section switcher, the tour's start once per run and logout.
#include "superadmin_world.h"

#include "core/database/sql/sql_exceptions.h"
#include "core/i18n/label_enums.h"
#include "core/router/logout.h"
#include "core/router/shell_navigation.h"
#include "core/tour/tour_navigator.h"
#include "features/superadmin/domain/company_code_rule.h"
#include "features/superadmin/presentation/screens/super_admin_dashboard_view_model.h"
#include "features/superadmin/presentation/screens/super_admin_shell_view_model.h"
#include "features/superadmin/presentation/widgets/company_dialog_models.h"
#include "features/tour/content/tour_routes.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/snack_bar_recorder.h"

#include <QSignalSpy>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Follows a company from the typed fields to the stored row and then to the screens that show it.
// The readers are checked first, as plain functions without a database; the form models then run
// the same rules and write through the container, and the dashboard and the shell are read last.
// Each fixture test builds a world of its own, so no rows carry over. Writes and lists finish on
// the event loop, so a test waits for busy(), a signal or a state before it reads the result back.
TEST(CompanyDialogFields, CreateReadsTrimmedUpperCasedAndLeavesBlanksOut)
{
    // The password keeps its outer and inner spaces: the first case expects exactly this string
    // back, while name, code and e-mail around it are trimmed.
    const QString pw = QStringLiteral(" pass word ");
    struct Case {
        QString name, code, email, password;
        std::optional<CompanyCreateRequest> expected;
    };
    // A blank e-mail or an empty password becomes nullopt inside a valid request, but a blank name
    // or code gives no request at all, even with the other fields filled.
    const QList<Case> cases{
        {" Ditta ABC ", " ditta-abc ", " admin@abc.example ", pw,
         CompanyCreateRequest{"DITTA-ABC", "Ditta ABC", QStringLiteral("admin@abc.example"), pw}},
        {"Ditta", "abc", "  ", "", CompanyCreateRequest{"ABC", "Ditta", std::nullopt, std::nullopt}},
        {"   ", "ABC", "a@b.example", "x", std::nullopt},
        {"Ditta", "  ", "a@b.example", "x", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompanyCreateRequest::read(c.name, c.code, c.email, c.password), c.expected)
            << c.name.toStdString() << "/" << c.code.toStdString();
    }
}

TEST(CompanyDialogFields, EditKeepsThePasswordWhenEmptyAndClearsABlankEmail)
{
    // There is no code field here: an edit cannot change the code of a company.
    struct Case {
        QString name, email, password;
        std::optional<CompanyEditRequest> expected;
    };
    // The two nullopt values mean different things once written: for the e-mail it clears the
    // stored address, for the password it leaves the stored hash alone. A typed password is again
    // not trimmed, so " nuova " stays as it is.
    const QList<Case> cases{
        {" Nuovo nome ", " uff@abc.example ", " nuova ",
         CompanyEditRequest{"Nuovo nome", QStringLiteral("uff@abc.example"), QStringLiteral(" nuova ")}},
        {"Nome", "   ", "", CompanyEditRequest{"Nome", std::nullopt, std::nullopt}},
        {"  ", "uff@abc.example", "nuova", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompanyEditRequest::read(c.name, c.email, c.password), c.expected) << c.name.toStdString();
    }
}

TEST(CompanyDialogFields, ARefusedWriteNamesItsReason)
{
    // Expected and actual sentences come from this one catalogue, so the test checks which message
    // is chosen and with which argument, not its wording.
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    const AppLocalizations &texts = localizer.catalogue();
    const QString code = QStringLiteral("DEMO");
    // The parameter is generic so that make_exception_ptr stores the concrete error type; a common
    // base type taken by value would slice it, and the type could no longer be told apart.
    const auto textOf = [&](auto error) {
        return companyWriteErrorText(texts, code, std::make_exception_ptr(error));
    };
    // A reserved code and a malformed one share one sentence; the reason inside the error makes no
    // difference to the text.
    EXPECT_EQ(textOf(InvalidCompanyCodeError(InvalidCompanyCodeError::Reason::reserved, code)),
              texts.superadminCodeInvalid(code));
    EXPECT_EQ(textOf(InvalidCompanyCodeError(InvalidCompanyCodeError::Reason::form, code)),
              texts.superadminCodeInvalid(code));
    // UNIQUE and NOTNULL are extended codes of the same primary code SQLITE_CONSTRAINT, so the
    // choice has to rest on the extended code. The primary one alone would report a missing value
    // as a code already taken.
    EXPECT_EQ(textOf(SqliteException(SQLITE_CONSTRAINT_UNIQUE, QStringLiteral("UNIQUE constraint failed"))),
              texts.superadminCodeTaken(code));
    // Any other failure, a constraint other than the unique code too, shows
    // the common sentence with its text.
    EXPECT_EQ(textOf(SqliteException(SQLITE_CONSTRAINT_NOTNULL, QStringLiteral("NOT NULL"))),
              texts.commonErrorWithDetail(QStringLiteral("NOT NULL")));
    EXPECT_EQ(textOf(std::runtime_error("rete assente")),
              texts.commonErrorWithDetail(QStringLiteral("rete assente")));
}

// Drives the dialog models directly, without QML, over a registry of their own, and records the
// snack bars they raise.
class CompanyDialogsTest : public ::testing::Test {
protected:
    // Submits the form and waits until its write has ended; whether it
    // asked to close.
    bool submit(CompanyFormModel &form, const QString &name, const QString &code, const QString &email,
                const QString &password)
    {
        // The spy is attached before submit(), since a close request emitted during that call
        // would otherwise be missed.
        QSignalSpy closed(&form, &CompanyFormModel::closeRequested);
        form.submit(name, code, email, password);
        // A form that starts no write is not busy and passes at once. A timeout is recorded as a
        // failure, but the helper still returns its answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.busy(); }, 10000));
        // Lets the event loop run a little longer, so that a close request delivered just after
        // busy() turns false is still counted.
        QTest::qWait(20);
        // Exactly one request counts as closing; a form that asked twice would give false as well.
        return closed.count() == 1;
    }

    // Declared before the world and so destroyed after it: the recorder is still there while the
    // world's destructor waits for the pending pushes.
    SnackBarRecorder snackBars;
    SuperAdminWorld world;
};

TEST_F(CompanyDialogsTest, CreateStoresTheTrimmedUpperCasedCodeAndNothingForABlankField)
{
    // Without a company as third argument the form creates one; with a company it edits that one.
    CompanyFormModel form(*world.container, world.localizer);
    EXPECT_TRUE(submit(form, QStringLiteral("Ditta ABC"), QStringLiteral(" ditta-abc "),
                       QStringLiteral("admin@abc.example"), QStringLiteral("Segreta-1")));
    // The lookup compares for equality, so it finds the row only if " ditta-abc " was stored as
    // "DITTA-ABC".
    const std::optional<CompanyLicense> stored = world.company(QStringLiteral("DITTA-ABC"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->companyName, QStringLiteral("Ditta ABC"));
    EXPECT_EQ(stored->adminEmail, QStringLiteral("admin@abc.example"));
    // The prefix shows that a PBKDF2 hash was stored and not the typed password.
    EXPECT_TRUE(stored->adminPassword && stored->adminPassword->startsWith(QStringLiteral("pbkdf2$")));

    // A blank name or code counts as nothing to save: the form closes as after a success, writes
    // no row and shows no message.
    for (const auto &[name, code] : QList<std::pair<QString, QString>>{{"  ", "XYZ"}, {"Ditta XYZ", "  "}}) {
        CompanyFormModel blank(*world.container, world.localizer);
        EXPECT_TRUE(submit(blank, name, code, QString(), QString()));
    }
    EXPECT_EQ(world.companies().size(), 1);
    EXPECT_TRUE(snackBars.texts.isEmpty());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join("\n").toStdString();
}

TEST_F(CompanyDialogsTest, ARefusedCodeKeepsTheDialogOpenAndSaysWhy)
{
    // This company makes the third case below collide, since "ditta-abc" becomes the same code
    // once upper-cased.
    world.addCompany(QStringLiteral("DITTA-ABC"), QStringLiteral("Ditta ABC"));
    const AppLocalizations &texts = world.localizer.catalogue();
    struct Case {
        QString typed;
        QString message;
    };
    // The three refusals are a reserved code, a space inside the code, which trimming does not
    // remove, and a code already present. Each message names the code in its upper-cased form, not
    // as typed.
    const QList<Case> cases{
        {QStringLiteral("demo"), texts.superadminCodeInvalid(QStringLiteral("DEMO"))},
        {QStringLiteral("ditta abc"), texts.superadminCodeInvalid(QStringLiteral("DITTA ABC"))},
        {QStringLiteral("ditta-abc"), texts.superadminCodeTaken(QStringLiteral("DITTA-ABC"))},
    };
    for (const Case &c : cases) {
        // The recorder is shared by all the cases, so it is emptied to compare only the message of
        // this one.
        snackBars.texts.clear();
        CompanyFormModel form(*world.container, world.localizer);
        EXPECT_FALSE(submit(form, QStringLiteral("Altra ditta"), c.typed, QString(), QString()));
        EXPECT_EQ(snackBars.texts, QStringList{c.message}) << c.typed.toStdString();
    }
    // ASSERT, because first() on an empty list is not allowed. The name on the next line shows
    // that the refused "Altra ditta" did not overwrite the existing row.
    ASSERT_EQ(world.companies().size(), 1);
    EXPECT_EQ(world.companies().first().companyName, QStringLiteral("Ditta ABC"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join("\n").toStdString();
}

TEST_F(CompanyDialogsTest, EditKeepsTheHashForABlankPasswordAndClearsABlankEmail)
{
    // Read back from the database, so it holds the stored hash with which the later rows are
    // compared.
    const CompanyLicense before =
        world.addCompany(QStringLiteral("DITTA-ABC"), QStringLiteral("Ditta ABC"),
                         QStringLiteral("admin@abc.example"), QStringLiteral("Prima-1"));
    {
        CompanyFormModel form(*world.container, world.localizer, before);
        EXPECT_EQ(form.title(),
                  world.localizer.catalogue().superadminEditCompany(QStringLiteral("DITTA-ABC")));
        EXPECT_EQ(form.initialEmail(), QStringLiteral("admin@abc.example"));
        // The code passed here is empty and the edit still succeeds: the form takes the code from
        // the company it was opened with.
        EXPECT_TRUE(
            submit(form, QStringLiteral(" Ditta ABC Srl "), QString(), QStringLiteral("  "), QString()));
    }
    const CompanyLicense kept = *world.company(QStringLiteral("DITTA-ABC"));
    EXPECT_EQ(kept.companyName, QStringLiteral("Ditta ABC Srl"));
    EXPECT_EQ(kept.adminEmail, std::nullopt);
    EXPECT_EQ(kept.adminPassword, before.adminPassword);

    {
        // Opened from the row as it now stands, so the name and the cleared e-mail stay the same
        // and the password is the one new value.
        CompanyFormModel form(*world.container, world.localizer, kept);
        EXPECT_TRUE(
            submit(form, QStringLiteral("Ditta ABC Srl"), QString(), QString(), QStringLiteral("Dopo-2")));
    }
    EXPECT_NE(world.company(QStringLiteral("DITTA-ABC"))->adminPassword, before.adminPassword);

    // A blank name saves nothing, not even the password.
    const CompanyLicense changed = *world.company(QStringLiteral("DITTA-ABC"));
    {
        CompanyFormModel form(*world.container, world.localizer, changed);
        EXPECT_TRUE(submit(form, QStringLiteral("  "), QString(), QStringLiteral("x@y.example"),
                           QStringLiteral("Terza-3")));
    }
    // The whole row is compared, so a change to the e-mail or the password would fail here too.
    EXPECT_EQ(*world.company(QStringLiteral("DITTA-ABC")), changed);
}

TEST_F(CompanyDialogsTest, TheDashboardListsTheCompaniesAndDeleteRemovesOne)
{
    // The device's own sample company (seeded in every database) is no
    // company of the registry.
    ASSERT_TRUE(world.company(QStringLiteral("DEMO")));
    // With an empty last argument the dashboard has no billing panel, which is checked below.
    SuperAdminDashboardViewModel dashboard(*world.container, world.localizer, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.listState() == QStringLiteral("empty"); }, 5000));
    EXPECT_EQ(dashboard.billingPanel(), nullptr);

    // The dashboard is not told about these writes and has to follow the registry by itself. ZETA
    // goes in first, so finding Alfa at the top shows that the rows are sorted and not kept in
    // order of insertion.
    world.addCompany(QStringLiteral("ZETA"), QStringLiteral("Zeta"));
    const CompanyLicense alfa = world.addCompany(QStringLiteral("ALFA"), QStringLiteral("Alfa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.companies()->count() == 2; }, 5000));
    EXPECT_EQ(dashboard.listState(), QStringLiteral("list"));
    const QVariantMap first = dashboard.companies()->rows().first();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Alfa"));
    EXPECT_EQ(first.value("codeLine").toString(), world.localizer.catalogue().companyTileCode("ALFA"));

    CompanyDeleteModel remove(*world.container, world.localizer, alfa);
    QSignalSpy closed(&remove, &CompanyDeleteModel::closeRequested);
    remove.confirm();
    // wait() sees only signals emitted after it is called, so this relies on confirm() finishing
    // the deletion later, on the event loop.
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_FALSE(world.company(QStringLiteral("ALFA")));
    // The list drops the row on its own, some time after the dialog has asked to close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.companies()->count() == 1; }, 5000));
}

class SuperAdminShellTest : public ::testing::Test {
protected:
    SuperAdminWorld world;
};

TEST_F(SuperAdminShellTest, SectionsAnchorsAndTheClampedSelection)
{
    // No section pages are mounted; the destinations, titles and selection do not depend on them.
    SuperAdminShellViewModel shell(*world.container, world.localizer, {});
    const QVariantList destinations = shell.destinations();
    // ASSERT, because the loop below reads the entries 0 to 3.
    ASSERT_EQ(destinations.size(), 4);
    const QStringList anchors{"superAdmin.nav.licenzeDitte", "superAdmin.nav.segnalazioni",
                              "superAdmin.nav.sicurezzaCompliance", "superAdmin.nav.impostazioni"};
    const AppLocalizations &texts = world.localizer.catalogue();
    const QStringList labels{texts.sectionCompanyLicenses(), texts.sectionProblemReports(),
                             texts.sectionSecurityCompliance(), texts.sectionSettings()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(destinations[i].toMap().value("anchor").toString(), anchors[i]);
        EXPECT_EQ(destinations[i].toMap().value("label").toString(), labels[i]);
    }
    EXPECT_EQ(shell.title(), texts.areaSuperAdmin());
    EXPECT_EQ(shell.userName(), texts.superAdminDisplayName());

    // The index is written past the shell, straight into the provider, so values outside 0 to 3
    // reach it: -1 shows section 0, and 4 and 9 show section 3.
    for (const auto &[stored, shown] :
         QList<std::pair<int, int>>{{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {9, 3}}) {
        world.container->notifier(superAdminShellTabIndexProvider).setState(stored);
        EXPECT_EQ(shell.selectedIndex(), shown) << stored;
    }
}

TEST_F(SuperAdminShellTest, TheTourSwitchesOnlyToOperatorSections)
{
    struct Case {
        QVariant target;
        bool answer;
        int index;
    };
    // The type of the target decides, not its name: the office's impostazioni and the plain string
    // "impostazioni" are refused although an operator section has that name. An invalid QVariant
    // is refused too.
    const QList<Case> cases{
        {QVariant::fromValue(SuperAdminScreenId::impostazioni), true, 3},
        {QVariant::fromValue(OfficeScreenId::impostazioni), false, 1},
        {QVariant::fromValue(ClientTabId::anagrafica), false, 1},
        {QVariant(QStringLiteral("impostazioni")), false, 1},
        {QVariant(), false, 1},
    };
    for (const Case &c : cases) {
        // Section 1 is neither the first one nor the target at 3, so a refused switch that still
        // moved the selection would show.
        world.container->notifier(superAdminShellTabIndexProvider).setState(1);
        EXPECT_EQ(navigateSuperAdminTour(*world.container, c.target), c.answer) << c.target.typeName();
        EXPECT_EQ(world.container->read(superAdminShellTabIndexProvider), c.index);
    }
}

TEST_F(SuperAdminShellTest, TheTourStartsOncePerRunAndLogoutOpensTheRegistry)
{
    world.container->notifier(superAdminShellTabIndexProvider).setState(2);
    {
        // The block ends this shell's life before the second one is built, as when the screen is
        // left and opened again.
        SuperAdminShellViewModel shell(*world.container, world.localizer, {});
        shell.shown(nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return world.container->read(tourControllerProvider).active; }, 5000));
        // Compared by address: the controller has to hold the very route object that
        // superAdminTour() returns.
        EXPECT_EQ(world.container->read(tourControllerProvider).route, &superAdminTour());
        // The shell is the tour's switcher.
        const std::optional<TourNavigator> navigator = world.container->read(tourNavigatorProvider);
        ASSERT_TRUE(navigator);
        EXPECT_TRUE(awaitTask((*navigator)(QVariant::fromValue(SuperAdminScreenId::segnalazioni))));
        EXPECT_EQ(shell.selectedIndex(), 1);
    }
    // The tour has to be ended first; still active from the first shell, it would make the check
    // below fail for the wrong reason.
    world.container->notifier(tourControllerProvider).abort();
    {
        // The same run: a shell shown again does not start it again.
        SuperAdminShellViewModel shell(*world.container, world.localizer, {});
        shell.shown(nullptr);
        // Nothing signals that a tour did not start, so a fixed time is given in which a wrong
        // start would show.
        QTest::qWait(200);
        EXPECT_FALSE(world.container->read(tourControllerProvider).active);
    }
    // Logout resets both the selected section and the mark of a started tour, so the next sign-in
    // begins at section 0 and may be offered the tour again.
    performLogout(*world.container);
    EXPECT_EQ(world.container->read(superAdminShellTabIndexProvider), 0);
    EXPECT_FALSE(TourAutoStart::startedThisRun());
}

} // namespace
