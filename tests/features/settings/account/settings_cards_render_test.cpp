// Renders the account cards (language, password with its messages, version
// with an offered update, the licence page) and the installer views (the
// download section, the operator's rows in every transfer state) in Italian
// and German at a desktop and a phone size, and checks that their texts
// show whole. Pictures go to <build>/renders/.
#include "../settings_cards_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

// Each test runs through every pairing of these sizes and languages, four in all, and builds a new
// world for each, so no state carries over from one pairing to the next.
const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};
const char *const kLanguages[] = {"it", "de"};

// Names both the picture and the failure output. For "language", "de" and 390 by 844 the result is
// settings_language_de_390x844, so pictures of different pairings do not overwrite each other.
QString nameOf(const QString &what, const char *language, QSize size)
{
    return QStringLiteral("settings_%1_%2_%3x%4")
        .arg(what, QLatin1String(language))
        .arg(size.width())
        .arg(size.height());
}

// The long note of the download list is cut after two lines by design.
const QString kLongNote = QStringLiteral("Nuovo calendario festivo, correzioni al rapporto di intervento e "
                                         "alla sincronizzazione delle schede di sicurezza dei prodotti");

// Waits for the window to settle first, since positions measured during a layout change would
// report problems that are not there. Only the named item and what lies inside it are checked.
void expectWhole(QQuickWindow *window, const QString &what, const QString &itemName)
{
    ASSERT_TRUE(waitUntilSettled(window));
    QQuickItem *root = findItem(window, itemName);
    ASSERT_TRUE(root) << what.toStdString();
    QStringList problems = textLayoutProblems(root);
    // Drops a report only if it speaks of cut-off text and also contains the first 30 characters
    // of the long note. Any other cut-off text still fails, and so does a different problem with
    // the note itself.
    problems.removeIf([](const QString &problem) {
        return problem.contains(QStringLiteral("is cut off")) && problem.contains(kLongNote.left(30));
    });
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n" << problems.join('\n').toStdString();
}

// Shows the card and saves its picture; `act` runs once it shows.
void render(const QString &card, QObject *viewModel, const QString &name, QSize size,
            const std::function<void(SettingsCardsView &)> &act = {})
{
    SettingsCardsView view(size, card, viewModel);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card")));
    // The default argument is an empty std::function, and calling that would throw.
    if (act) {
        act(view);
    }
    expectWhole(view.window, name, QStringLiteral("card"));
    saveRender(view.window, name);
}

} // namespace

TEST(SettingsCardsRenderTest, AccountCards)
{
    for (const char *language : kLanguages) {
        for (QSize size : kSizes) {
            SCOPED_TRACE(nameOf("", language, size).toStdString());
            SettingsCardsWorld world(QString::fromLatin1(language));

            LanguageCardViewModel languageCard(*world.container, world.localizer);
            render("language", &languageCard, nameOf("language", language, size), size);

            ChangePasswordCardViewModel passwordCard(world.localizer,
                                                     PasswordHash::hash(SettingsCardsWorld::kStoredPassword),
                                                     [](QString) -> QCoro::Task<void> { co_return; });
            render("password", &passwordCard, nameOf("password", language, size), size);
            // The same view model in a second window. Pressing the button with all fields empty
            // brings up the messages, and the wait for busy to end comes first because the check
            // does not finish within the click.
            render("password", &passwordCard, nameOf("password_errors", language, size), size,
                   [&](SettingsCardsView &view) {
                       click(view.window, QStringLiteral("passwordUpdate"));
                       ASSERT_TRUE(QTest::qWaitFor([&] { return !passwordCard.busy(); }, 5000));
                       ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("passwordNewError")));
                   });

            AppVersionCardViewModel versionCard(*world.container, world.localizer);
            // Rendered before the offer is set below. The card follows appUpdateProvider, so the
            // plain picture could not be taken afterwards in this world.
            render("version", &versionCard, nameOf("version", language, size), size);
            UpdateManifest offer;
            offer.version = QStringLiteral("1.2.0");
            offer.build = 9;
            offer.windows =
                UpdateFile{QStringLiteral("Vantoro-Setup.exe"), QStringLiteral("ab"), std::nullopt};
            AppUpdateState offered;
            offered.available = offer;
            // Putting the state straight into the provider shows the offer without any manifest
            // being fetched. It stays set, so the licences picture is taken with the offer in
            // place as well.
            world.container->notifier(appUpdateProvider).setState(offered);
            render("version", &versionCard, nameOf("version_update", language, size), size);
            render("version", &versionCard, nameOf("licenses", language, size), size,
                   [&](SettingsCardsView &view) {
                       click(view.window, QStringLiteral("versionLicenses"));
                       ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("notice_1")));
                       // render itself checks only the item named "card", so the licence page's
                       // body gets its own check here, while it is open.
                       expectWhole(view.window, nameOf("licenses", language, size),
                                   QStringLiteral("licensesBody"));
                       EXPECT_FALSE(shows(view.window, QStringLiteral("licensesLegal")))
                           << "no empty legal block";
                   });
        }
    }
}

TEST(SettingsCardsRenderTest, InstallerViews)
{
    for (const char *language : kLanguages) {
        for (QSize size : kSizes) {
            SCOPED_TRACE(nameOf("", language, size).toStdString());
            SettingsCardsWorld world(QString::fromLatin1(language));
            AppReleasesDownloadSectionViewModel section(*world.container, world.localizer);
            // Comes before any release is added, as the empty list can only be shown then.
            render(
                "releases", &section, nameOf("releases_none", language, size), size,
                [&](SettingsCardsView &view) { ASSERT_TRUE(waitUntilShown(view.window, "releasesNone")); });

            world.addRelease(AppReleasePlatform::android, "2.1.0", "vantoro-2.1.0.apk", std::nullopt, true);
            world.addRelease(AppReleasePlatform::windows, "2.1.0", "Vantoro-Setup-2.1.0.exe", kLongNote,
                             true);
            // The last argument is false here and true for the two releases above, and that keeps
            // this one out of the download section: three are added, but the section is expected
            // to count two.
            world.addRelease(AppReleasePlatform::windows, "2.2.0", "not-yet.exe", std::nullopt, false);
            render("releases", &section, nameOf("releases", language, size), size,
                   [&](SettingsCardsView &view) {
                       // The section existed before the releases were added, so its list has to
                       // catch up first. Only then does a first row exist whose id can be used to
                       // find its button.
                       ASSERT_TRUE(QTest::qWaitFor([&] { return section.releases()->count() == 2; }, 5000));
                       ASSERT_TRUE(waitUntilShown(
                           view.window,
                           "releaseDownload_" + section.releases()->rows().first().value("id").toString()));
                   });

            // These four add the transfer states to the list: pending, uploading, and failed
            // twice, once with 3 and once with 10, so that the tiles are drawn for both values.
            world.addRelease(AppReleasePlatform::windows, "2.3.0", "waiting.exe", std::nullopt, false,
                             PendingUploadStatus::pending);
            world.addRelease(AppReleasePlatform::android, "2.3.0", "sending.apk", QStringLiteral("Beta"),
                             false, PendingUploadStatus::uploading);
            world.addRelease(AppReleasePlatform::windows, "2.0.1", "retry.exe", std::nullopt, false,
                             PendingUploadStatus::failed, 3);
            world.addRelease(AppReleasePlatform::windows, "2.0.0", "failed.exe", std::nullopt, false,
                             PendingUploadStatus::failed, 10);
            ReleaseTilesViewModel tiles(*world.container, world.localizer);
            render("tiles", &tiles, nameOf("release_tiles", language, size), size, [&](SettingsCardsView &) {
                // Three earlier releases and four new ones make seven. Unlike the download
                // section, the tiles also list the releases added with false.
                ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.releases()->count() == 7; }, 5000));
            });
        }
    }
}
