// The operator's console driven in a real window with the program's
// sections: the create dialog typed and confirmed (the tile appears), a
// refused code (the dialog stays with the snack bar above it), the tile's
// invoices action opening the invoice dialog and its menu leading to the
// delete confirmation (dismissed by the barrier, cancelled, confirmed), the navigation and sign-out from a
// section.
#include "superadmin_console_window.h"

#include "support/card_window.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Plays the operator on a single 1280×800 window and checks each action twice, in the items shown
// and in the data held by the SuperAdminWorld. A test seeds the world first, then creates the view
// on it, and waits for a first item to appear before clicking. Dialogs are followed by their
// content item, whose disappearance ends a step. The session and the selected section are read
// from the world's container and the view's shell.
const QSize kWide(1280, 800);

class SuperAdminConsoleQuickTest : public ::testing::Test {
protected:
    // The style has to be chosen before any Qt Quick Controls QML is loaded, so it is set once
    // ahead of the first window.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // The click gives the field focus, since the keys go to whatever holds it.
    void type(const QString &field, const QString &text)
    {
        click(view->window, field);
        typeText(view->window, text);
    }
    // Returns the outcome instead of asserting, so the caller can stop its own test; an assertion
    // in here would end only the helper.
    bool dialogGone(const QString &name)
    {
        return QTest::qWaitFor([&] { return !shows(view->window, name); }, 5000);
    }

    // Declared before the view, so it is destroyed after it: the window uses the world for as long
    // as it lives.
    SuperAdminWorld world;
    std::unique_ptr<SuperAdminView> view;
};

TEST_F(SuperAdminConsoleQuickTest, TheCreateDialogTypedAndConfirmedShowsTheNewTile)
{
    view = std::make_unique<SuperAdminView>(world, kWide);
    ASSERT_TRUE(view->window);
    ASSERT_TRUE(waitUntilShown(view->window, "superAdminEmptyState"));
    EXPECT_TRUE(shows(view->window, "superAdminNewCompany"));
    EXPECT_FALSE(shows(view->window, "superAdminCompanies"));
    EXPECT_FALSE(shows(view->window, "superAdminBillingPanel"));

    click(view->window, "superAdminRegisterFirst");
    ASSERT_TRUE(waitUntilShown(view->window, "companyFormContent"));
    type("companyFormName", QStringLiteral("Ditta ABC"));
    // Typed in lower case with spaces around it, yet looked up below as DITTA-ABC, so the code
    // must be trimmed and upper-cased before it is stored.
    type("companyFormCode", QStringLiteral(" ditta-abc "));
    type("companyFormEmail", QStringLiteral("admin@abc.example"));
    type("companyFormPassword", QStringLiteral("Segreta-1"));
    click(view->window, "companyFormConfirm");
    ASSERT_TRUE(dialogGone("companyFormContent"));

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.company(QStringLiteral("DITTA-ABC")).has_value(); }, 5000));
    const CompanyLicense stored = *world.company(QStringLiteral("DITTA-ABC"));
    const QString tile = QStringLiteral("companyTile:%1").arg(stored.id);
    ASSERT_TRUE(waitUntilShown(view->window, tile));
    EXPECT_FALSE(shows(view->window, "superAdminEmptyState"));
    // Searched inside the tile because the inner names are the same for every tile; only the
    // tile's own name carries the company's id.
    QQuickItem *code = findItem(findItem(view->window, tile), QStringLiteral("companyTileCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->property("text").toString(), world.localizer.catalogue().companyTileCode("DITTA-ABC"));
    EXPECT_EQ(stored.adminEmail, QStringLiteral("admin@abc.example"));

    // The same code again: the dialog keeps what was typed and the snack bar
    // stands above it.
    click(view->window, "superAdminNewCompany");
    ASSERT_TRUE(waitUntilShown(view->window, "companyFormContent"));
    type("companyFormName", QStringLiteral("Altra"));
    // Differs in case from the stored code and must still count as taken, so the comparison has to
    // use the normalised form.
    type("companyFormCode", QStringLiteral("ditta-abc"));
    click(view->window, "companyFormConfirm");
    expectSnackBarOnTop(view->window, world.localizer.catalogue().superadminCodeTaken("DITTA-ABC"));
    EXPECT_TRUE(shows(view->window, "companyFormContent"));
    EXPECT_EQ(textOf(view->window, "companyFormName"), QStringLiteral("Altra"));
    click(view->window, "companyFormCancel");
    ASSERT_TRUE(dialogGone("companyFormContent"));
    // The refused attempt must not leave a second company behind.
    EXPECT_EQ(world.companies().size(), 1);
}

TEST_F(SuperAdminConsoleQuickTest, TheTileMenuLeadsToTheDeleteConfirmation)
{
    const CompanyLicense company = world.addCompany(QStringLiteral("DITTA-ABC"), QStringLiteral("Ditta ABC"));
    view = std::make_unique<SuperAdminView>(world, kWide);
    ASSERT_TRUE(view->window);
    const QString tile = QStringLiteral("companyTile:%1").arg(company.id);
    ASSERT_TRUE(waitUntilShown(view->window, tile));

    // The tile's invoices action opens the company's invoice dialog.
    click(view->window, findItem(findItem(view->window, tile), QStringLiteral("companyTileInvoices")));
    // The dialog is looked up as an object among the window's children. It is closed through its
    // own close method, and the test waits until it is destroyed so that it cannot cover the tile
    // for the steps below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->window->findChild<QObject *>("invoiceDialog") != nullptr; }, 5000));
    QMetaObject::invokeMethod(view->window->findChild<QObject *>("invoiceDialog"), "close");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->window->findChild<QObject *>("invoiceDialog") == nullptr; }, 5000));

    // Used three times, once for each way of leaving the confirmation. It yields false if the
    // content never appears, which lets the test stop there.
    const auto openConfirmation = [&] {
        click(view->window, findItem(findItem(view->window, tile), QStringLiteral("companyTileMenu")));
        click(view->window, "companyTileRevoke");
        return waitUntilShown(view->window, "companyDeleteContent") != nullptr;
    };
    // Dismissed by a tap on the barrier, then cancelled: nothing deleted.
    ASSERT_TRUE(openConfirmation());
    // A point close to the window's corner lies outside the dialog, so the press reaches the
    // barrier.
    QTest::mouseClick(view->window, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(dialogGone("companyDeleteContent"));
    ASSERT_TRUE(openConfirmation());
    click(view->window, "companyDeleteCancel");
    ASSERT_TRUE(dialogGone("companyDeleteContent"));
    // Leaves time for a deletion started by mistake to reach the registry before the check.
    QTest::qWait(200);
    EXPECT_TRUE(world.company(QStringLiteral("DITTA-ABC")));

    ASSERT_TRUE(openConfirmation());
    click(view->window, "companyDeleteConfirm");
    ASSERT_TRUE(dialogGone("companyDeleteContent"));
    // Checked without waiting: the company must already be gone when the dialog closes.
    EXPECT_FALSE(world.company(QStringLiteral("DITTA-ABC")));
    EXPECT_TRUE(waitUntilShown(view->window, "superAdminEmptyState"));
}

TEST_F(SuperAdminConsoleQuickTest, TheSectionsAndSignOutFromOne)
{
    view = std::make_unique<SuperAdminView>(world, kWide);
    ASSERT_TRUE(view->window);
    ASSERT_TRUE(waitUntilShown(view->window, "superAdminEmptyState"));
    click(view->window, "sidebarEntry2");
    // The number in the entry's name is the section index that the shell reports after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->shell->selectedIndex() == 2; }, 5000));
    EXPECT_TRUE(dialogGone("superAdminEmptyState"));
    click(view->window, "topBarSignOut");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.container->read(sessionProvider).has_value(); }, 5000));
    // Signing out from section 2 must also reset the stored index, so that the next sign-in starts
    // at the first section.
    EXPECT_EQ(world.container->read(superAdminShellTabIndexProvider), 0);
}

} // namespace
