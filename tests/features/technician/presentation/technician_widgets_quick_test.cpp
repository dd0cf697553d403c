// The technician's views driven in a Qt Quick window with mouse and keys:
// a stroke drawn on the pad enables Confirm and reports its start and end
// (the page does not scroll meanwhile); Confirm writes the role's file and
// queues it once even when pressed twice; Clear with a stored signature
// reports the empty text; typing "  RAT " and choosing an option reports its
// code and shows its name; the app bar's actions stand before sign-out,
// which ends the session and lands on the login page.
#include "technician_widgets_window.h"

#include "support/render_support.h"

#include <QQuickStyle>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Drives the two pads, the search field and the app bars through real mouse and key events and
// checks the results on three levels: the QML items, the C++ models, and the files, queue rows and
// session of the world. Each test gets a fresh world, and SetUp() builds the window over it and
// waits for its exposure, because events sent earlier might not arrive. The window counts strokes
// and clicks and stores the chosen code in its own properties, which the tests read back by name.
// Results that arrive later are polled or awaited with a time limit.
class TechnicianWidgetsQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; a
        // later call has no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        view.emplace(world, QSize(800, 1100));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    QQuickItem *inPad(const char *pad, const char *name) const
    {
        // Both pads contain items with the same object names, so the search starts at the named
        // pad and not at the window.
        return findItem(item(window(), QString::fromLatin1(pad)), QString::fromLatin1(name));
    }
    // Drags the mouse across the surface in steps.
    void drawStroke(QQuickItem *surface, QPointF from, QPointF to)
    {
        // Converts from the surface's own coordinates to the window's, which is what QTest
        // expects, and rounds to whole pixels.
        const auto at = [&](QPointF p) { return surface->mapToScene(p).toPoint(); };
        QTest::mousePress(window(), Qt::LeftButton, {}, at(from));
        // Eight equal steps give the pad intermediate points instead of one jump. From (30, 40) to
        // (220, 110) the first move goes to (53.75, 48.75) before rounding and the eighth to the
        // end point itself.
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(window(), at(from + (to - from) * step / 8.0), 5);
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(to));
    }

    // Declared before view so that it is destroyed after it: the window holds bare pointers to
    // this world's router.
    TechnicianWidgetsWorld world;
    std::optional<TechnicianWidgetsView> view;
};

TEST_F(TechnicianWidgetsQuickTest, AStrokeEnablesConfirmAndConfirmSavesOnce)
{
    QQuickItem *confirm = inPad("technicianSignature", "signatureConfirmButton");
    QQuickItem *surface = inPad("technicianSignature", "signatureSurface");
    ASSERT_TRUE(confirm && surface);
    EXPECT_FALSE(confirm->isEnabled());

    QObject *page = item(window(), QStringLiteral("page"));
    bool scrollLockedWhileDrawing = false;
    // The page's state has to be sampled while the button is down, since drawStroke() returns only
    // after the release. Each change overwrites the flag, so it keeps what held at the last one.
    QObject::connect(view->technicianPad.get(), &SignaturePadModel::strokesChanged, page,
                     [&] { scrollLockedWhileDrawing = !page->property("interactive").toBool(); });
    drawStroke(surface, QPointF(30, 40), QPointF(220, 110));
    // Only the technician's pad has handlers that raise these counters; strokes on the client's
    // pad leave them alone.
    EXPECT_EQ(window()->property("strokeStarts").toInt(), 1);
    EXPECT_EQ(window()->property("strokeEnds").toInt(), 1);
    EXPECT_TRUE(scrollLockedWhileDrawing);
    EXPECT_TRUE(page->property("interactive").toBool());
    // Still at 0, so the drag went to the pad and did not move the page.
    EXPECT_EQ(page->property("contentY").toReal(), 0);
    EXPECT_GT(view->technicianPad->pointCount(), 2);
    EXPECT_TRUE(confirm->isEnabled());

    // The spy is created before the clicks so that it sees every emission. The second click
    // follows without waiting for the first save to be reported.
    QSignalSpy saved(view->technicianPad.get(), &SignaturePadModel::saved);
    click(window(), confirm);
    click(window(), confirm);
    // wait() reacts only to an emission that comes after it is called, so this relies on the save
    // finishing after both clicks have returned.
    ASSERT_TRUE(saved.wait(10000));
    // Leaves time for a second emission to show up; without the pause, a count of 1 could just
    // mean that it was checked too early.
    QTest::qWait(200);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), world.signatureFile(true));
    EXPECT_TRUE(QFile::exists(world.signatureFile(true)));
    world.settle();
    const QList<PendingUpload> uploads = world.queuedUploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].remotePath, QStringLiteral("ACME/signatures/42_technician.png"));

    // The client's pad writes its own file.
    QSignalSpy clientSaved(view->clientPad.get(), &SignaturePadModel::saved);
    drawStroke(inPad("clientSignature", "signatureSurface"), QPointF(20, 20), QPointF(120, 90));
    click(window(), inPad("clientSignature", "signatureConfirmButton"));
    ASSERT_TRUE(clientSaved.wait(10000));
    EXPECT_EQ(clientSaved.first().first().toString(), world.signatureFile(false));
    world.settle();
    // The technician's row is still queued because the backend refuses the connection, so the
    // client's row makes two.
    EXPECT_EQ(world.queuedUploads().size(), 2);

    // Once the screen stores the path, the pad shows the picture and its
    // check mark, and Confirm is gone; drawing on the picture adds nothing.
    view->technicianPad->setSavedSignature(world.signatureFile(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inPad("technicianSignature", "signatureCheck")->isVisible(); }));
    EXPECT_FALSE(confirm->isVisible());
    const int points = view->technicianPad->pointCount();
    drawStroke(surface, QPointF(10, 10), QPointF(50, 50));
    EXPECT_EQ(view->technicianPad->pointCount(), points);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TechnicianWidgetsQuickTest, ClearWithAStoredSignatureReportsTheEmptyText)
{
    // Nothing creates this file in the temporary folder, so the pad has a stored path but no
    // picture to load.
    view->clientPad->setSavedSignature(world.dir.filePath(QStringLiteral("gone.png")));
    // A file that is gone shows the surface, without check mark.
    EXPECT_FALSE(inPad("clientSignature", "signatureCheck")->isVisible());
    EXPECT_TRUE(inPad("clientSignature", "signatureConfirmButton")->isVisible());
    QSignalSpy saved(view->clientPad.get(), &SignaturePadModel::saved);
    click(window(), inPad("clientSignature", "signatureClearButton"));
    // Checked without waiting, so the report has to be sent while the click is being handled,
    // unlike the one after Confirm.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), QString());
}

TEST_F(TechnicianWidgetsQuickTest, TypingAndChoosingAProduct)
{
    QQuickItem *field = item(window(), QStringLiteral("productField"));
    QQuickItem *input = item(window(), QStringLiteral("productSearchInput"));
    click(window(), input);
    ASSERT_TRUE(input->hasActiveFocus());
    QObject *panel = field->property("panel").value<QObject *>();
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->property("opened").toBool(); }, 5000));
    QObject *options = field->property("options").value<QObject *>();
    // With no text typed all four stock items are listed, even though "ESC" is preselected.
    EXPECT_EQ(options->property("count").toInt(), 4);

    // Sends one key event per character, as a user would, so the list is filtered again while the
    // text grows.
    for (const QChar c : QStringLiteral("  RAT ")) {
        QTest::keyClick(window(), c.toLatin1());
    }
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("  RAT "));
    // "Zeta blocchi RAT" and "Esca pasta ratticida" remain, so the outer spaces and the letter
    // case do not count in the match, although the input keeps the text as typed.
    ASSERT_EQ(options->property("count").toInt(), 2);
    // The targeted bait first, with its star.
    QQuickItem *zeta = nullptr;
    // The rows may be created a little after the count changes. The lambda stores the item it
    // finds in zeta and ends the wait once that is not null.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (zeta = findItem(window(), QStringLiteral("productOption:ZRT"))); }, 5000));
    QQuickItem *paste = item(window(), QStringLiteral("productOption:ESC"));
    // In the stock list ESC stands before ZRT, so the smaller y shows that the target moved ZRT
    // up.
    EXPECT_LT(zeta->y(), paste->y());
    EXPECT_TRUE(findItem(zeta, QStringLiteral("productStar"))->isVisible());
    EXPECT_FALSE(findItem(paste, QStringLiteral("productStar"))->isVisible());

    click(window(), paste);
    EXPECT_EQ(window()->property("chosenCode").toString(), QStringLiteral("ESC"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("Esca pasta ratticida"));
    // Closing may run an exit transition, so the panel's visibility is polled rather than read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->property("visible").toBool(); }, 5000));
}

TEST_F(TechnicianWidgetsQuickTest, AppBarActionsStandBeforeSignOutWhichLandsOnTheLoginPage)
{
    QQuickItem *plain = item(window(), QStringLiteral("barPlain"));
    QQuickItem *withActions = item(window(), QStringLiteral("barActions"));
    EXPECT_EQ(plain->height(), 78);
    EXPECT_TRUE(findItem(plain, QStringLiteral("appBarCallerActions"))->childItems().isEmpty());
    const QList<QQuickItem *> actions =
        findItem(withActions, QStringLiteral("appBarCallerActions"))->childItems();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("actionRefresh"));
    EXPECT_EQ(actions[1]->objectName(), QStringLiteral("actionCalendar"));
    QQuickItem *signOut = findItem(withActions, QStringLiteral("appBarSignOut"));
    // The two items have different parents, so their own x values cannot be compared; both are
    // mapped to the window first.
    EXPECT_LT(actions[1]->mapToScene({}).x(), signOut->mapToScene({}).x());
    click(window(), actions[0]);
    EXPECT_EQ(window()->property("actionClicks").toInt(), 1);

    world.signInTechnician();
    // Any tab other than 0 would do: it makes the reset at sign-out visible.
    world.container.notifier(technicianShellTabIndexProvider).setState(3);
    // Waits until the router has really left for the technician's home; otherwise the last check
    // for "/" could pass without any navigation.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.currentLocation() == QStringLiteral("/technician"); }, 5000));
    click(window(), signOut);
    // The session and the tab have to change during the click itself, while the route may follow
    // later and is polled.
    EXPECT_FALSE(world.container.read(sessionProvider).has_value());
    EXPECT_EQ(world.container.read(technicianShellTabIndexProvider), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.currentLocation() == QStringLiteral("/"); }, 5000));
}

} // namespace
