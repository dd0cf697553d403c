// The client portal in the program's routed window: a client signs in on
// the login page over a seeded database and lands on the profile; a tab
// request, the unread badge, the report preview of the history, a deleted
// client row, and signing out and in again.
#include "client_portal_window.h"

#include "core/documents/document_file.h"

#include "support/fake_url_launcher.h"

namespace {

const QSize kDesktop(1280, 800);

class ClientPortalQuickTest : public ::testing::Test {
protected:
    void signIn(PortalAppWindow &view, qint64 clientId)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "signInButton"));
        view.signInThroughLogin();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.path() == "/client/" + QString::number(clientId); }, 10000))
            << view.path().toStdString();
        ASSERT_TRUE(view.waitForPortal());
    }
    static bool tabChecked(const PortalAppWindow &view, int index)
    {
        QQuickItem *tab = view.find(QStringLiteral("clientTab%1").arg(index));
        return tab && tab->property("checked").toBool();
    }

    PortalWorld world;
    FakeUrlLauncher launcher;
};

TEST_F(ClientPortalQuickTest, TheClientWorksThroughTheTabsAndSignsOutAndInAgain)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    const qint64 unread = world.addDocument(id, {.title = "Contratto 2026", .day = 2});
    world.addDocument(id, {.title = "Planimetria", .day = 1});
    world.cache(documentFileOf(*world.document(unread)));
    const qint64 report = world.addApprovedIntervention(*world.client(id));
    PortalAppWindow view(world, kDesktop);
    signIn(view, id);

    // The profile first, under the chip of the client.
    EXPECT_TRUE(tabChecked(view, 0));
    EXPECT_EQ(view.textOf("clientChipInitial"), "B");
    EXPECT_EQ(view.textOf("clientChipName"), "Bar Rossi");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.textOf("documentsBadgeText") == "2"; }));
    EXPECT_TRUE(view.shows("documentsBadge"));

    // A request moves to the support tab and is set back.
    world.container.notifier(clientTabRequestProvider).setState(ClientTabId::supporto);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownPage() == view.page(2) && tabChecked(view, 2); }));
    EXPECT_TRUE(render_support::findItem(view.page(2), "newTicketButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.tabRequest(); }));

    // Opening an unread document lowers the badge.
    view.click("clientTab4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownPage() == view.page(4); }));
    view.click("documentCard:" + QString::number(unread));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("documentsBadgeText") == "1"; }, 10000));
    EXPECT_EQ(launcher.opened.size(), 1);

    // The history's report opens the preview; back returns to the history.
    view.click("clientTab1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownPage() == view.page(1); }));
    QQuickItem *tile = render_support::waitUntilShown(view.window, "tile:" + QString::number(report));
    ASSERT_TRUE(tile);
    render_support::click(view.window, render_support::findItem(tile, "reportButton"));
    // The preview is a popup over the window, kept by the history's page.
    QPointer<QObject> preview;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        preview = view.page(1)->findChild<QObject *>(QStringLiteral("reportPreviewScreen"));
        return preview && preview->property("opened").toBool();
    }));
    QQuickItem *popupRoot = preview->property("contentItem").value<QQuickItem *>();
    while (popupRoot && popupRoot->parentItem() && !popupRoot->inherits("QQuickPopupItem")) {
        popupRoot = popupRoot->parentItem();
    }
    QQuickItem *back = render_support::findItem(popupRoot, QStringLiteral("reportPreviewBack"));
    ASSERT_TRUE(back);
    render_support::click(view.window, back);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview || !preview->property("visible").toBool(); }));
    EXPECT_TRUE(view.shownPage() == view.page(1));
    EXPECT_TRUE(tabChecked(view, 1));

    // Signing out from the documents tab leads to the login page; the next
    // sign-in opens on the profile.
    view.click("clientTab4");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabChecked(view, 4); }));
    view.click("clientSignOut");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.path() == "/"; }));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "signInButton"));
    EXPECT_FALSE(world.container.read(sessionProvider));
    EXPECT_EQ(world.tabRequest(), std::nullopt);
    view.signInThroughLogin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.path() == "/client/" + QString::number(id); }, 10000));
    ASSERT_TRUE(view.waitForPortal());
    EXPECT_EQ(view.portal()->currentIndex(), 0);
    EXPECT_TRUE(tabChecked(view, 0));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(ClientPortalQuickTest, ADeletedClientShowsNotFoundUnderABarThatStillSignsOut)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    PortalAppWindow view(world, kDesktop);
    signIn(view, id);

    world.deleteClient(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("clientPortalMessage"); }));
    EXPECT_EQ(view.textOf("clientPortalMessage"), world.localizer.catalogue().clientNotFound());
    EXPECT_FALSE(view.find("clientTabBar"));
    EXPECT_EQ(view.textOf("clientChipInitial"), "?");
    EXPECT_FALSE(view.shows("clientChipName"));

    view.click("clientSignOut");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.path() == "/"; }));
    EXPECT_TRUE(render_support::waitUntilShown(view.window, "signInButton"));
    EXPECT_FALSE(world.container.read(sessionProvider));
}

} // namespace
