// The operator's console rendered under a virtual X server with the Material
// style, in German and Italian, wide (sidebar, 1280x800) and narrow (bottom
// bar, 390x844), the pictures written to <build>/renders/: the shell on each
// section, the registry empty and with 20 companies under the billing panel,
// and the create, edit and delete dialogs. Every text shows whole and apart
// from the others (a tile's name and code are cut with an ellipsis by
// design).
#include "superadmin_console_window.h"

#include "support/test_http_server.h"
#include "support/text_layout_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Runs four rounds, one for each pairing of language and window size, each with its own backend
// and world so that no data carries over. A round first shows the shell with an empty registry,
// closes that view, adds twenty companies and opens a second view for the list and its dialogs.
// Each stop goes through render, which waits for the window to settle, checks the texts under a
// chosen item and saves the picture.
struct Size {
    const char *name;
    QSize size;
};
const Size kSizes[] = {{"wide", QSize(1280, 800)}, {"narrow", QSize(390, 844)}};

// The waiting items of the billing panel: two registered companies.
class BillingItemsServer {
public:
    BillingItemsServer()
    {
        // The handler is registered before the server starts. The codes match two of the companies
        // added later in the test, and the amounts cover a whole and a fractional number.
        server.on("GET", "/rest/v1/billing_items", [](const httplib::Request &, httplib::Response &res) {
            const QJsonArray rows{QJsonObject{{"id", "1"},
                                              {"company_code", "DITTA-03"},
                                              {"created_at", "2026-12-01T08:00:00Z"},
                                              {"amount", 299}},
                                  QJsonObject{{"id", "2"},
                                              {"company_code", "DITTA-07"},
                                              {"created_at", "2026-11-20T08:00:00Z"},
                                              {"amount", 49.5}}};
            res.set_content(QJsonDocument(rows).toJson().toStdString(), "application/json");
        });
        server.start();
    }
    // Public because the world is built from its address.
    TestHttpServer server;
};

class SuperAdminConsoleRenderTest : public ::testing::Test {
protected:
    // Must precede the first window, as the style cannot change once controls have been loaded.
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
};

void expectFits(QQuickItem *root)
{
    // A missing item fails the check instead of passing for lack of texts. The assertion leaves
    // only this function, so render still saves the picture that shows what went wrong.
    ASSERT_TRUE(root);
    const QStringList problems = textLayoutProblems(root);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The last argument narrows the check to one item; when it is null, the whole window is examined.
// The picture shows the whole window in either case.
void render(SuperAdminView &view, const QString &name, QQuickItem *checked = nullptr)
{
    ASSERT_TRUE(waitUntilSettled(view.window));
    QTest::qWait(300);
    expectFits(checked ? checked : view.window->contentItem());
    saveRender(view.window, name);
}

// The first tile wholly inside the list's viewport.
QQuickItem *shownTile(SuperAdminView &view)
{
    QQuickItem *list = findItem(view.window, QStringLiteral("superAdminCompanies"));
    if (!list) {
        return nullptr;
    }
    // The scroll offset is the viewport's top edge in the same coordinates as the tiles'
    // positions, so the two can be compared directly.
    const qreal top = list->property("contentY").toReal();
    QQuickItem *best = nullptr;
    for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        // Child items come in no dependable order, so the smallest position at or below the top
        // edge is searched for. With tiles at 0, 120 and 240 and an offset of 50, the one at 120
        // is chosen. The name prefix skips the list's other children.
        if (child->objectName().startsWith(QStringLiteral("companyTile:")) && child->isVisible() &&
            child->y() >= top && (!best || child->y() < best->y())) {
            best = child;
        }
    }
    return best;
}

TEST_F(SuperAdminConsoleRenderTest, TheShellTheRegistryAndItsDialogs)
{
    for (const char *language : {"de", "it"}) {
        for (const Size &size : kSizes) {
            // Adds the language and size to each failure message, since all four rounds run the
            // same lines.
            SCOPED_TRACE(std::string(language) + " " + size.name);
            const QString prefix = QStringLiteral("superadmin_%1_%2_").arg(language, size.name);
            // Declared before the world, which needs its address, and therefore also destroyed
            // after it.
            BillingItemsServer backend;
            SuperAdminWorld world(QString::fromLatin1(language), backend.server.url());
            {
                // Lives only in this inner block, so the window is gone before the companies are
                // added and the second view starts with the full registry.
                SuperAdminView view(world, size.size);
                ASSERT_TRUE(view.window);
                ASSERT_TRUE(waitUntilShown(view.window, "superAdminEmptyState"));
                render(view, prefix + "registry_empty");
                // The first name stays empty because section 0, the registry, has just been
                // rendered; the loop starts at 1.
                const char *sections[] = {"", "reports", "compliance", "settings"};
                // The other features' pages scroll under the bottom bar by
                // design: the shell's own bars are what is checked here.
                for (int i = 1; i < 4; ++i) {
                    view.shell->select(i);
                    QTest::qWait(300);
                    render(view, prefix + sections[i],
                           findItem(view.window,
                                    QString::fromLatin1(size.size.width() > 900 ? "sidebar" : "bottomBar")));
                }
            }
            for (int n = 1; n <= 20; ++n) {
                world.addCompany(
                    QStringLiteral("DITTA-%1").arg(n, 2, 10, QLatin1Char('0')),
                    n == 3 ? QStringLiteral("Disinfestazioni Rossi & Figli Servizi Ambientali S.r.l.")
                           : QStringLiteral("Ditta %1 S.r.l.").arg(n, 2, 10, QLatin1Char('0')),
                    QStringLiteral("ufficio%1@example.com").arg(n));
            }
            SuperAdminView view(world, size.size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(waitUntilShown(view.window, "superAdminBillingPanel"));
            render(view, prefix + "registry_list");

            click(view.window, "superAdminNewCompany");
            QQuickItem *create = waitUntilShown(view.window, "companyFormContent");
            // The check starts at the content's parent, which takes in the dialog around the form
            // but not the page behind it.
            render(view, prefix + "dialog_create", create ? create->parentItem() : nullptr);
            click(view.window, "companyFormCancel");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "companyFormContent"); }, 5000));

            // Picked once and used for both the edit button and the menu. That holds because
            // cancelling the edit dialog leaves the list as it was.
            QQuickItem *tile = shownTile(view);
            ASSERT_TRUE(tile);
            click(view.window, findItem(tile, QStringLiteral("companyTileEdit")));
            QQuickItem *edit = waitUntilShown(view.window, "companyFormContent");
            render(view, prefix + "dialog_edit", edit ? edit->parentItem() : nullptr);
            click(view.window, "companyFormCancel");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "companyFormContent"); }, 5000));

            click(view.window, findItem(tile, QStringLiteral("companyTileMenu")));
            QQuickItem *menu = waitUntilShown(view.window, "companyTileRevoke");
            // Only the menu entry is checked, since the open menu lies over the tiles by nature.
            render(view, prefix + "tile_menu", menu);
            click(view.window, "companyTileRevoke");
            QQuickItem *remove = waitUntilShown(view.window, "companyDeleteContent");
            QTest::qWait(300);
            render(view, prefix + "dialog_delete", remove ? remove->parentItem() : nullptr);
            // Cancelled rather than confirmed, so the round ends with all twenty companies still
            // registered.
            click(view.window, "companyDeleteCancel");
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "companyDeleteContent"); }, 5000));
        }
    }
}

} // namespace
