// The technician's and the client's settings pages in a real window, made
// from the program's mounts with their real cards, driven as a user does:
// the cards in their order; the replay of the tour from its restart card
// (the closing step's anchor); the language switched; the password change
// refused while the cloud is out of reach, the row untouched; the support
// mail opened; a problem report that cannot be sent says so; the version
// copied. On the client page the password card comes with the pulled row
// while what is typed in another card stays, and on the technician page it
// goes with the deleted row.
#include "member_settings_window.h"

#include "core/router/shell_navigation.h"
#include "core/tour/tour_anchor_id.h"
#include "l10n/generated/app_localizations.h"

#include "support/theme_environment.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

// Clicks the item of that name once the page has scrolled it into sight.
void press(MemberSettingsView &view, const QString &name)
{
    QQuickItem *item = waitUntilShown(view.window, name);
    ASSERT_TRUE(item) << name.toStdString();
    view.scrollTo(item);
    click(view.window, item);
}

void typeInto(MemberSettingsView &view, const QString &name, const QString &text)
{
    QQuickItem *input = waitUntilShown(view.window, name);
    ASSERT_TRUE(input) << name.toStdString();
    view.scrollTo(input);
    click(view.window, input);
    input->forceActiveFocus();
    for (const QChar character : text) {
        QTest::keyClick(view.window, character.toLatin1());
    }
}

// Opens the problem report's dialog from its card and types the note.
void openReportAndType(MemberSettingsView &view, const std::string &text)
{
    press(view, QStringLiteral("bugReportOpen"));
    QQuickItem *note = waitUntilShown(view.window, QStringLiteral("bugReportNote"));
    ASSERT_TRUE(note);
    click(view.window, note);
    note->forceActiveFocus();
    for (const char character : text) {
        QTest::keyClick(view.window, character);
    }
}

QString storedTechnicianHash(MemberSettingsWorld &world)
{
    const TechniciansTable t;
    return awaitTask(
               world.database()->select(t).where(t.id.equals(MemberSettingsWorld::kTechnicianId)).getSingle())
        .loginPassword.value_or(QString());
}

} // namespace

TEST(MemberSettingsQuickTest, TheTechnicianDrivesEveryCardOfItsPage)
{
    MemberSettingsScene scene(QStringLiteral("it"), MemberPage::technician, true);
    MemberSettingsView view(scene, QSize(1280, 800));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card_password")));
    EXPECT_EQ(view.shownCards(), (QStringList{"tourRestart", "password", "language", "support", "reportBug",
                                              "version", "releases"}));
    EXPECT_EQ(textOf(view.window, "settingsTitle"), QStringLiteral("Impostazioni"));

    // The restart card is the closing step's anchor, and replays the tour.
    EXPECT_TRUE(scene.container->read(tourAnchorRegistryProvider)
                    ->rectOf(TourAnchorId::element(AppRole::technician, "settings_restart_tour"),
                             view.window->contentItem())
                    .has_value());
    press(view, QStringLiteral("tourReplay"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.container->read(tourControllerProvider).active; }, 3000));
    EXPECT_EQ(scene.container->read(tourControllerProvider).index, 0);
    EXPECT_EQ(scene.container->read(tourControllerProvider).route->role(), AppRole::technician);
    scene.container->notifier(tourControllerProvider).abort();

    // The cloud is out of reach: the change is refused and the row keeps its hash.
    const QString before = storedTechnicianHash(scene);
    typeInto(view, QStringLiteral("passwordCurrentInput"), MemberSettingsScene::kPassword);
    typeInto(view, QStringLiteral("passwordNewInput"), QStringLiteral("nuova-123"));
    typeInto(view, QStringLiteral("passwordConfirmationInput"), QStringLiteral("nuova-123"));
    press(view, QStringLiteral("passwordUpdate"));
    const AppLocalizations &it = scene.localizer.catalogue();
    const QString refused = it.passwordUpdateFailed(it.passwordOffline());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.snackBars.texts.contains(refused); }, 10000))
        << view.snackBars.texts.join('\n').toStdString();
    EXPECT_EQ(storedTechnicianHash(scene), before);
    EXPECT_EQ(textOf(view.window, "passwordNewInput"), QStringLiteral("nuova-123")) << "what was typed stays";

    // The language: every card of the page speaks it at once.
    press(view, QStringLiteral("language_en"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.snackBars.texts.contains("Language changed to English."); }, 5000));
    EXPECT_EQ(textOf(view.window, "settingsTitle"), QStringLiteral("Settings"));
    EXPECT_EQ(textOf(view.window, "tourReplay"), scene.localizer.catalogue().tourReplay());

    // The support mail.
    press(view, QStringLiteral("supportEmailButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.launcher.opened.size() == 1; }, 5000));
    EXPECT_EQ(scene.launcher.opened.first().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(scene.launcher.opened.first().path(), QStringLiteral("assistenza@vantoro.it"));

    // A problem report without a backend account: said in the dialog, the
    // note kept.
    ASSERT_NO_FATAL_FAILURE(openReportAndType(view, "Crash"));
    click(view.window, QStringLiteral("bugReportSend"));
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("bugReportError")));
    EXPECT_FALSE(textOf(view.window, "bugReportError").isEmpty());
    EXPECT_EQ(textOf(view.window, "bugReportNote"), QStringLiteral("Crash"));
    click(view.window, QStringLiteral("bugReportCancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "bugReportNote"); }, 5000));

    // The version label, copied.
    QGuiApplication::clipboard()->clear();
    press(view, QStringLiteral("versionCopy"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::clipboard()->text() == QStringLiteral("Version 1.1.4 (build 8)"); },
        5000))
        << QGuiApplication::clipboard()->text().toStdString();

    // The office deletes the technician: the password card goes, alone.
    QPointer<QQuickItem> language = view.card(QStringLiteral("language"));
    ASSERT_TRUE(language);
    scene.deleteTechnician(MemberSettingsWorld::kTechnicianId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.card(QStringLiteral("password")); }, 5000));
    EXPECT_EQ(view.card(QStringLiteral("language")), language.data()) << "the other cards stay as they are";
    EXPECT_EQ(view.shownCards(),
              (QStringList{"tourRestart", "language", "support", "reportBug", "version", "releases"}));
}

TEST(MemberSettingsQuickTest, TheClientsPasswordCardComesWithItsRowAndNothingElseIsBuiltAgain)
{
    MemberSettingsScene scene(QStringLiteral("it"), MemberPage::client, false);
    MemberSettingsView view(scene, QSize(390, 844));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card_releases")));
    EXPECT_EQ(view.shownCards(),
              (QStringList{"tourRestart", "language", "reportBug", "version", "releases"}));
    EXPECT_TRUE(scene.container->read(tourAnchorRegistryProvider)
                    ->rectOf(TourAnchorId::element(AppRole::client, "settings_restart_tour"),
                             view.window->contentItem())
                    .has_value());

    // A note half typed in the problem report's dialog...
    ASSERT_NO_FATAL_FAILURE(openReportAndType(view, "Lento"));
    QPointer<QQuickItem> reportCard = view.card(QStringLiteral("reportBug"));

    // ...while the pull brings the client's row.
    scene.addClient(MemberSettingsWorld::kClientId, MemberSettingsScene::kPassword);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.card(QStringLiteral("password")) != nullptr; }, 5000));
    EXPECT_EQ(view.card(QStringLiteral("reportBug")), reportCard.data());
    EXPECT_EQ(textOf(view.window, "bugReportNote"), QStringLiteral("Lento"));
    click(view.window, QStringLiteral("bugReportCancel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "bugReportNote"); }, 5000));
    EXPECT_EQ(view.shownCards(),
              (QStringList{"tourRestart", "password", "language", "reportBug", "version", "releases"}));
}
