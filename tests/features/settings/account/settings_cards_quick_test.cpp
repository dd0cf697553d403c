// The account cards and the download section driven in a real window, as a
// user does: typing into the password fields, the eye buttons and the
// update button with its messages; the language radios; the copy button;
// a download button while the cloud is out of reach.
#include "../settings_cards_window.h"

#include "support/theme_environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// The initializer runs before main, so the theme environment is added before any test starts.
const auto *const themeEnvironment = addThemeEnvironment();

// Adds to what the field already holds and does not clear it: "abcde" followed by a second call
// with "f" leaves "abcdef". The key events go to the item with focus, so focus is forced after the
// click. Only Latin-1 text works, because toLatin1 turns any other character into 0.
void typeInto(QQuickWindow *window, const QString &field, const QString &text)
{
    QQuickItem *input = waitUntilShown(window, field + QStringLiteral("Input"));
    ASSERT_TRUE(input);
    click(window, input);
    input->forceActiveFocus();
    for (const QChar character : text) {
        QTest::keyClick(window, character.toLatin1());
    }
}

QString textOfInput(QQuickWindow *window, const QString &field)
{
    return textOf(window, field + QStringLiteral("Input"));
}

} // namespace

TEST(SettingsCardsQuickTest, TypingAndPressingInThePasswordCard)
{
    SettingsCardsWorld world(QStringLiteral("it"));
    QStringList submitted;
    // The callback stands in for the real change and only notes the password, so the list shows
    // whether and with what the card went past its own checks.
    ChangePasswordCardViewModel card(world.localizer, PasswordHash::hash(SettingsCardsWorld::kStoredPassword),
                                     [&submitted](QString newPassword) -> QCoro::Task<void> {
                                         submitted.append(newPassword);
                                         co_return;
                                     });
    SettingsCardsView view(QSize(600, 800), QStringLiteral("password"), &card);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card")));

    typeInto(view.window, "passwordCurrent", SettingsCardsWorld::kStoredPassword);
    // Five characters, one below the six that the expected message asks for. The confirmation
    // matches, so length is the only thing wrong.
    typeInto(view.window, "passwordNew", "abcde");
    typeInto(view.window, "passwordConfirmation", "abcde");
    QQuickItem *newInput = findItem(view.window, "passwordNewInput");
    // In Qt Quick's TextInput, echo mode 2 is Password and 0 is Normal.
    EXPECT_EQ(newInput->property("echoMode").toInt(), 2) << "hidden at first";
    click(view.window, QStringLiteral("passwordNewEye"));
    EXPECT_EQ(newInput->property("echoMode").toInt(), 0) << "shown after the eye";

    click(view.window, QStringLiteral("passwordUpdate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(view.window, "passwordNewError"); }, 5000));
    EXPECT_EQ(textOf(view.window, "passwordNewError"), QStringLiteral("Almeno 6 caratteri."));
    // The card has to refuse the short password itself, before the callback is reached.
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_EQ(textOfInput(view.window, "passwordNew"), QStringLiteral("abcde"))
        << "the fields keep their text";

    // One more letter in each field makes six characters. The current password is not typed again,
    // so the second attempt also relies on that field having kept its text.
    typeInto(view.window, "passwordNew", "f");
    typeInto(view.window, "passwordConfirmation", "f");
    click(view.window, QStringLiteral("passwordUpdate"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.snackBarText() == QStringLiteral("Password aggiornata."); }, 5000));
    EXPECT_EQ(submitted, QStringList{"abcdef"});
    EXPECT_FALSE(shows(view.window, "passwordNewError"));
    // Success empties all three fields, in contrast to the refused attempt, which left them
    // filled.
    for (const char *field : {"passwordCurrent", "passwordNew", "passwordConfirmation"}) {
        EXPECT_EQ(textOfInput(view.window, field), QString()) << field;
    }
}

// Goes from the device language to English and back. Each message is expected in the language just
// chosen, so the switch must have taken effect before the message is worded.
TEST(SettingsCardsQuickTest, TheLanguageRadiosSwitchTheViews)
{
    SettingsCardsWorld world(QStringLiteral("it"));
    LanguageCardViewModel card(*world.container, world.localizer);
    SettingsCardsView view(QSize(600, 900), QStringLiteral("language"), &card);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card")));
    EXPECT_TRUE(findItem(view.window, "languageDevice")->property("checked").toBool());
    EXPECT_EQ(textOf(view.window, "languageDeviceDetail"), QStringLiteral("Ora: Italiano"));

    click(view.window, QStringLiteral("language_en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.snackBarText() == "Language changed to English."; }, 5000))
        << view.snackBarText().toStdString();
    EXPECT_TRUE(findItem(view.window, "language_en")->property("checked").toBool());
    EXPECT_FALSE(findItem(view.window, "languageDevice")->property("checked").toBool());
    EXPECT_EQ(textOf(view.window, "languageDevice"), QStringLiteral("Device language"));
    // The detail line names the language the device setting leads to, so it shows only while that
    // setting is chosen.
    EXPECT_FALSE(shows(view.window, "languageDeviceDetail"));

    click(view.window, QStringLiteral("languageDevice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.snackBarText() == "Lingua cambiata in Italiano."; }, 5000))
        << view.snackBarText().toStdString();
    EXPECT_TRUE(findItem(view.window, "languageDevice")->property("checked").toBool());
}

TEST(SettingsCardsQuickTest, TheCopyButtonCopiesTheVersionLabel)
{
    SettingsCardsWorld world(QStringLiteral("it"));
    AppVersionCardViewModel card(*world.container, world.localizer);
    SettingsCardsView view(QSize(600, 600), QStringLiteral("version"), &card);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("card")));
    // Cleared first, so that text left on the clipboard by an earlier test cannot satisfy the
    // check below.
    QGuiApplication::clipboard()->clear();
    click(view.window, QStringLiteral("versionCopy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.snackBarText().isEmpty(); }, 5000));
    EXPECT_EQ(view.snackBarText(), QStringLiteral("Versione 1.1.4 (build 8) copiata"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Versione 1.1.4 (build 8)"));
    // No update has been offered in this world, so there must be no button to install one.
    EXPECT_FALSE(shows(view.window, "updateInstall"));

    click(view.window, QStringLiteral("versionLicenses"));
    ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("notice_1")));
    click(view.window, QStringLiteral("licensesBack"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(view.window, "licensesBody"); }, 5000));
}

TEST(SettingsCardsQuickTest, ADownloadWithoutTheCloudSaysSo)
{
    SettingsCardsWorld world(QStringLiteral("it"));
    // The id is kept because the download button's item name is built from it.
    const qint64 id =
        world.addRelease(AppReleasePlatform::windows, "2.1.0", "Vantoro-Setup.exe", std::nullopt, true);
    AppReleasesDownloadSectionViewModel section(*world.container, world.localizer);
    SettingsCardsView view(QSize(600, 600), QStringLiteral("releases"), &section);
    ASSERT_TRUE(view.window);
    click(view.window, QStringLiteral("releaseDownload_%1").arg(id));
    // The message appears only once the download attempt has given up, hence the longer limit of
    // ten seconds. Waiting for any message and comparing afterwards makes a wrong text show up in
    // the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.snackBarText().isEmpty(); }, 10000));
    EXPECT_EQ(view.snackBarText(),
              QStringLiteral("Download non disponibile: connettiti a Internet e riprova."));
}
