// The client portal rendered under a virtual X server with the Material
// style for a person to look at (<build>/renders/): every tab with the
// unread badge, and clientNotFound, at a desktop and a phone size in Italian
// and German; the top bar and every tab label whole in all nine languages.
#include "client_portal_window.h"

#include "support/text_layout_check.h"

#include <QQuickStyle>

namespace {

const QSize kDesktop(1280, 800);
const QSize kPhone(390, 844);
const QStringList kLanguages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

class ClientPortalRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // A client with three unread documents, a report and a ticket, signed in.
    qint64 seed()
    {
        const qint64 id = world.addPortalClient("Bar Pasticceria Rossi");
        for (int day = 1; day <= 3; ++day) {
            world.addDocument(id, {.title = QStringLiteral("Contratto %1").arg(day), .day = day});
        }
        world.addApprovedIntervention(*world.client(id));
        world.addSheet("Scheda rodenticida", "rodenticida.pdf", 4);
        world.signInAsClient(id);
        return id;
    }
    static void expectWhole(QQuickItem *root, const QString &where)
    {
        ASSERT_TRUE(root) << where.toStdString();
        const QStringList problems = textLayoutProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << where.toStdString() << "\n" << problems.join('\n').toStdString();
    }

    PortalWorld world;
};

TEST_F(ClientPortalRenderTest, EveryTabAtBothSizesInItalianAndGerman)
{
    seed();
    for (const QString &language : {QStringLiteral("it"), QStringLiteral("de")}) {
        world.localizer.setLocale(language);
        for (const QSize &size : {kDesktop, kPhone}) {
            PortalAppWindow view(world, size);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(view.waitForPortal());
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("documentsBadgeText") == "3"; }));
            const QString suffix =
                QStringLiteral("_%1_%2").arg(language, size.width() > 900 ? "desktop" : "phone");
            for (int tab = 0; tab < view.portal()->tabCount(); ++tab) {
                view.portal()->select(tab);
                ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownPage() == view.page(tab); }));
                ASSERT_TRUE(waitUntilSettled(view.window));
                render_support::saveRender(view.window,
                                           QStringLiteral("client_portal_tab%1").arg(tab) + suffix);
                expectWhole(view.find("clientPortalTopBar"), "top bar" + suffix);
            }
        }
    }
}

TEST_F(ClientPortalRenderTest, ClientNotFoundAtBothSizes)
{
    const qint64 id = seed();
    world.deleteClient(id);
    for (const QString &language : {QStringLiteral("it"), QStringLiteral("de")}) {
        world.localizer.setLocale(language);
        for (const QSize &size : {kDesktop, kPhone}) {
            PortalAppWindow view(world, size);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "clientPortalMessage"));
            ASSERT_TRUE(waitUntilSettled(view.window));
            render_support::saveRender(view.window,
                                       QStringLiteral("client_portal_not_found_%1_%2")
                                           .arg(language, size.width() > 900 ? "desktop" : "phone"));
            expectWhole(view.window->contentItem(), "not found " + language);
        }
    }
}

TEST_F(ClientPortalRenderTest, TopBarAndTabLabelsAreWholeInEveryLanguage)
{
    seed();
    for (const QString &language : kLanguages) {
        world.localizer.setLocale(language);
        PortalAppWindow view(world, kPhone);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(view.waitForPortal());
        expectWhole(view.find("clientPortalTopBar"), "top bar " + language);
        // The strip scrolls: each tab is checked once it is selected and so
        // scrolled into view.
        for (int tab = 0; tab < view.portal()->tabCount(); ++tab) {
            view.portal()->select(tab);
            ASSERT_TRUE(waitUntilSettled(view.window));
            expectWhole(view.find(QStringLiteral("clientTab%1").arg(tab)),
                        QStringLiteral("tab %1 %2").arg(tab).arg(language));
        }
    }
}

} // namespace
