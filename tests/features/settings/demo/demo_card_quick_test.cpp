// The sample-data card driven through its QML in a window: shown only for
// created sample data, the removal behind its confirmation (cancel sends
// nothing) and the snack bar of each outcome. A QML warning fails the test.
#include "demo_card_window.h"

#include "l10n/generated/app_localizations.h"

#include "support/message_capture.h"
#include "support/render_support.h"
#include "support/theme_environment.h"

#include <QPointer>

using namespace render_support;

namespace {

// Each test writes the company's row into the world, opens the card in a window and acts on it
// through clicks on named QML items. What happened is then read from three places: the card's
// visibility, the company codes noted by the fake service and the snack bars gathered in the
// world. World, service and message capture last for a whole test, while the window is rebuilt for
// each case. A case therefore has to put its row before open() and empty the lists it compares.
const auto *const themeEnvironment = addThemeEnvironment();

class DemoCardQuickTest : public ::testing::Test {
protected:
    // The view model is built from this container in open(), so the fake has to be in place before
    // that.
    void SetUp() override { world.container.notifier(demoDataServiceProvider).setState(service); }
    void TearDown() override
    {
        // Closing the window first lets the capture also see warnings raised while the QML is torn
        // down.
        view.reset();
        EXPECT_TRUE(capture.qmlWarnings().isEmpty()) << capture.qmlWarnings().join('\n').toStdString();
    }
    void open()
    {
        view.emplace(world, QSize(1280, 800));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(waitUntilSettled(view->window));
    }
    QQuickItem *card() const { return findItem(view->window->contentItem(), QStringLiteral("demoCard")); }
    QObject *openDialog()
    {
        click(view->window, QStringLiteral("demoRemove"));
        QObject *dialog = nullptr;
        // A Qt Quick Controls popup reports "opened" only once its enter transition has ended, so
        // a click that follows does not meet a moving button.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            dialog = view->window->findChild<QObject *>(QStringLiteral("demoRemoveDialog"));
            return dialog && dialog->property("opened").toBool();
        }));
        return dialog;
    }
    void pressInDialog(QObject *dialog, const QString &button)
    {
        // The dialog is no visual item itself, so the search for the button starts at its footer,
        // which is one.
        QQuickItem *footer = dialog->property("footer").value<QQuickItem *>();
        QQuickItem *item = footer ? findItem(footer, button) : nullptr;
        ASSERT_TRUE(item) << button.toStdString();
        click(view->window, item);
    }

    // Members are destroyed in reverse order: the view goes before the service and the world it
    // works with, and the capture goes last.
    MessageCapture capture;
    CompanyCardsWorld world;
    std::shared_ptr<FakeDemoDataService> service = std::make_shared<FakeDemoDataService>(world);
    std::optional<DemoCardView> view;
};

TEST_F(DemoCardQuickTest, ShownOnlyForCreatedSampleData)
{
    // The second text lacks its closing brace and does not parse; the third parses, but its state
    // is not "seeded". Both must hide the card just as a missing record does.
    const struct {
        const char *name;
        std::optional<QString> demoRows;
        bool shown;
    } cases[] = {
        {"seeded", kSeededDemoRows, true},
        {"no JSON", QStringLiteral("{\"state\":\"seeded\""), false},
        {"requested", QStringLiteral(R"({"state":"requested"})"), false},
        {"none", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putCompanyRow(world, c.demoRows);
        open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return card()->isVisible() == c.shown; }));
        view.reset();
    }
}

TEST_F(DemoCardQuickTest, CancelSendsNothing)
{
    putCompanyRow(world, kSeededDemoRows);
    open();
    QObject *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Closing may destroy the dialog or merely hide it; the guarded pointer turns null in the
    // first case, and the wait below accepts either.
    const QPointer<QObject> watched(dialog);
    pressInDialog(dialog, QStringLiteral("confirmationCancel"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !watched || !watched->property("visible").toBool(); }));
    // An absence cannot be waited for, so this pause gives a removal started by mistake time to
    // reach the fake.
    QTest::qWait(50);
    EXPECT_TRUE(service->removals.isEmpty());
    EXPECT_TRUE(card()->isVisible());
}

TEST_F(DemoCardQuickTest, EachOutcomeOfTheRemovalHasItsSnackBar)
{
    const struct {
        const char *name;
        FakeRemoval outcome;
        QString snackBar;
        bool cardStays;
    } cases[] = {
        {"removed", FakeRemoval::succeeds, world.texts().subscriptionDemoRemoved(), false},
        {"offline", FakeRemoval::offline, world.texts().subscriptionDemoRemoveFailed(), true},
        {"read-only", FakeRemoval::readOnly, world.texts().tenantReadOnlyError(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A successful removal clears the record in this row, so each case writes it anew.
        putCompanyRow(world, kSeededDemoRows);
        service->outcome = c.outcome;
        // The checks below compare whole lists with one entry, so entries of the case before would
        // fail them.
        service->removals.clear();
        world.snackBars.clear();
        open();
        QObject *dialog = openDialog();
        ASSERT_TRUE(dialog);
        pressInDialog(dialog, QStringLiteral("confirmationConfirm"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !world.snackBars.isEmpty(); }));
        EXPECT_EQ(world.snackBars, QStringList{c.snackBar});
        EXPECT_EQ(service->removals, QStringList{CompanyCardsWorld::kCompany});
        // The removal has to be over before the card's final state is judged and the view model is
        // destroyed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view->demo->busy(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return card()->isVisible() == c.cardStays; }));
        view.reset();
    }
}

} // namespace
