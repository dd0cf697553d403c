// The program's window (src/Main.qml) with the routed application, rendered
// under a virtual X server with the Material style: a write refused because
// the company is read-only, started from a button, shows the read-only text
// in the snack bar and the program goes on; the deletion banner above the
// page at a desktop and a phone size (German and Italian written to
// <build>/renders/; its text whole in every language); the splash fading out
// over the application.
#include "app_window.h"

#include "app/start_up.h"

#include "core/database/app_database_provider.h"
#include "core/database/tenant_write_guard.h"
#include "core/session/session_providers.h"

#include "support/text_layout_check.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>

#include <gtest/gtest.h>

#include <memory>

namespace {

QCoro::Task<> writeCompanyRow(std::shared_ptr<AppDatabase> database)
{
    co_await database->insert(CompanyLicensesCompanion::insert(QStringLiteral("NEW"), QStringLiteral("New company"),
                                                               QDateTime::currentDateTimeUtc()));
}

} // namespace

// What a screen's action does: a write without waiting, whose failure
// nothing catches.
class WriteAction : public QObject {
    Q_OBJECT

public:
    explicit WriteAction(ProviderContainer &container) : m_container(container) {}
    Q_INVOKABLE void run() { UncaughtErrors::runDetached(writeCompanyRow(m_container.read(appDatabaseProvider))); }

private:
    ProviderContainer &m_container;
};

namespace {

class AppRenderTest : public ::testing::Test, protected AppWindow {
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(prepare());
        savedHandler = UncaughtErrors::setHandler({});
        installReadOnlyErrorHook([this]() -> const AppLocalizations & { return localizer.catalogue(); });

        // ACME's deletion is scheduled; its office user is signed in.
        const auto database = container.read(appDatabaseProvider);
        CompanyLicensesCompanion row = CompanyLicensesCompanion::insert(
            QStringLiteral("ACME"), QStringLiteral("Acme"), QDateTime::currentDateTimeUtc());
        row.deletionScheduledFor = std::optional<QDateTime>(QDateTime(QDate(2027, 3, 15), QTime(9, 0), Qt::UTC));
        awaitTask(database->insert(row));
        ASSERT_NO_FATAL_FAILURE(show());
        container.notifier(sessionProvider).setState(AppSession{AppRole::office, QStringLiteral("ACME"),
                                                                QStringLiteral("Ufficio"), {}, {}, {}, {}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return bootstrap->app()->readOnly(); }, 5000));
    }

    void TearDown() override
    {
        close();
        TenantWriteGuard::setReadOnly(false);
        UncaughtErrors::setHandler(savedHandler);
    }

    UncaughtErrors::Handler savedHandler;
};

} // namespace

TEST_F(AppRenderTest, RefusedWriteFromAButtonShowsTheSnackBar)
{
    render_support::resize(window, QSize(1280, 800));
    WriteAction action(container);
    QQmlComponent component(engine.get());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        Button {
            required property var writer
            objectName: "writeButton"
            text: "Scrivi"
            x: 40
            y: 300
            onClicked: writer.run()
        }
    )",
                      QUrl(QStringLiteral("qrc:/write_button.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> button(
        component.createWithInitialProperties({{QStringLiteral("writer"), QVariant::fromValue(&action)}}));
    ASSERT_TRUE(button) << component.errorString().toStdString();
    auto *buttonItem = qobject_cast<QQuickItem *>(button.get());
    buttonItem->setParentItem(window->contentItem());
    buttonItem->setZ(10);

    QQuickItem *snackBar = render_support::item(window, QStringLiteral("snackBar"));
    ASSERT_TRUE(snackBar);
    // The bar may still be sliding out of sight after the window's first layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBar->isVisible(); }, 5000));
    QQuickItem *snackBarText = render_support::item(window, QStringLiteral("snackBarText"));
    ASSERT_TRUE(snackBarText);
    render_support::click(window, buttonItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBar->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return snackBarText->property("text").toString() == localizer.catalogue().tenantReadOnlyError(); },
        5000));
    QTest::qWait(250); // the bar's slide-in
    render_support::saveRender(window, QStringLiteral("app_read_only_snack_bar_it"));
    // Nothing was written and the program goes on: a second refusal shows
    // the snack bar again.
    render_support::click(window, buttonItem);
    QTest::qWait(200);
    EXPECT_TRUE(snackBar->isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AppRenderTest, DeletionBannerAboveThePage)
{
    const QStringList languages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        render_support::resize(window, size);
        for (const QString &language : languages) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language).arg(size.width()).toStdString());
            localizer.setLocale(language);
            ASSERT_TRUE(waitUntilSettled(window));
            QQuickItem *banner = render_support::item(window, QStringLiteral("deletionBanner"));
            ASSERT_TRUE(banner);
            EXPECT_TRUE(banner->isVisible());
            EXPECT_DOUBLE_EQ(banner->mapToScene(QPointF(0, 0)).y(), 0);
            EXPECT_EQ(textLayoutProblems(banner), QStringList());
            const QString text =
                render_support::item(window, QStringLiteral("deletionBannerText"))->property("text").toString();
            EXPECT_EQ(text, bootstrap->app()->deletionBannerText());
            EXPECT_FALSE(text.isEmpty());
            // The page starts under the banner.
            QQuickItem *pages = render_support::item(window, QStringLiteral("routedPages"));
            EXPECT_GE(pages->mapToScene(QPointF(0, 0)).y(), banner->height() - 0.5);
            if (language == "de" || language == "it") {
                render_support::saveRender(
                    window, QStringLiteral("app_deletion_banner_%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));
            }
        }
    }
    // Without the read-only state the banner goes and the page takes the top.
    container.notifier(sessionProvider).setState(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bootstrap->app()->readOnly(); }, 5000));
    EXPECT_FALSE(render_support::item(window, QStringLiteral("deletionBanner"))->isVisible());
    EXPECT_FALSE(TenantWriteGuard::readOnly());
}

#include "app_render_test.moc"

TEST_F(AppRenderTest, SignedOutTheRoutedPageIsTheLoginPage)
{
    render_support::resize(window, QSize(1280, 800));
    EXPECT_FALSE(render_support::findItem(window, QStringLiteral("loginCard")));
    container.notifier(sessionProvider).setState(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QQuickItem *card = render_support::findItem(window, QStringLiteral("loginCard"));
            return card && card->isVisible();
        },
        5000));
    render_support::saveRender(window, QStringLiteral("app_login_it"));
}
