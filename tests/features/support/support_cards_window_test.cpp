// The two support cards in a real window with the Material style: rendered
// in Italian and German at a desktop and a phone width (<build>/renders/),
// their texts whole; the buttons clicked open the mail and the chat through
// the fake launcher; the operator's fields typed into and saved.
#include "features/support/support_contacts.h"
#include "features/support/support_contacts_cards.h"

#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/app_sessions.h"
#include "support/card_window.h"
#include "support/fake_preferences.h"
#include "support/fake_url_launcher.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Shows both cards in one window over the same container, so the contacts that the office's card
// offers are also the ones that fill the operator's fields. A world supplies stored contacts, a
// session and the two view models, and a CardWindow binds these models to the QML by name. The
// tests then work through the window, with clicks and typed keys, and read the outcome from the
// items, the launcher or the snack bars. No backend is set up, so a valid save ends in a failure
// message.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SupportPlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QString kImports = QStringLiteral("import Vantoro.Support");
// window.support and window.admin are the keys that models() returns; the names have to agree.
const QString kCards = QStringLiteral(R"(
    spacing: 16
    SupportCard { objectName: "supportCard"; width: parent.width; viewModel: window.support }
    SupportContactsAdminCard { objectName: "adminCard"; width: parent.width; viewModel: window.admin }
)");

// The view models come last in the struct and are therefore destroyed first, while the container
// and the localizer they were built with still exist.
struct World {
    FakePreferences preferences;
    FakeUrlLauncher launcher;
    ProviderContainer container;
    Localizer localizer;
    std::unique_ptr<SupportCardViewModel> support;
    std::unique_ptr<SupportContactsAdminViewModel> admin;

    explicit World(const QString &language)
    {
        localizer.setLocale(language);
        // The contacts and the session are in place before the view models are built, so the cards
        // have something to show without a backend.
        preferences.setString(support_contacts::kEmailKey, "assistenza@vantoro.it");
        preferences.setString(support_contacts::kWhatsappKey, "+39 333 123.45-67");
        container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "ACME", "Ufficio"));
        support = std::make_unique<SupportCardViewModel>(container, localizer);
        admin = std::make_unique<SupportContactsAdminViewModel>(container, localizer);
    }
    // The window gets plain pointers, so the world has to outlive it; the tests declare the world
    // first for that reason.
    QMap<QString, QObject *> models() const
    {
        return {{QStringLiteral("support"), support.get()}, {QStringLiteral("admin"), admin.get()}};
    }
};

TEST(SupportCardsWindow, BothCardsInItalianAndGermanAtDesktopAndPhoneWidths)
{
    MessageCapture messages;
    for (const QString language : {"it", "de"}) {
        for (const int width : {1280, 390}) {
            const QString name = QStringLiteral("support_cards_%1_%2").arg(language).arg(width);
            SCOPED_TRACE(name.toStdString());
            // A new world for each of the four combinations, since the language is set at
            // construction.
            World world(language);
            // The narrow window is 390 by 844, the wide one 1280 by 800.
            CardWindow view(kImports, kCards, world.models(), QSize(width, width == 390 ? 844 : 800));
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // The contacts arrive asynchronously; once one button is shown, the other items can be
            // checked without waiting.
            ASSERT_TRUE(waitUntilShown(view.window, "supportWhatsappButton"));
            EXPECT_TRUE(shows(view.window, "supportEmailButton"));
            EXPECT_FALSE(shows(view.window, "supportUnavailable"));
            expectTextsWhole(view.window, name);
            saveRender(view.window, name);
        }
    }
    // The unavailable line, without any contacts.
    World world("it");
    // The view models already exist at this point, so emptying the preferences is not enough:
    // invalidating the provider makes it read them again and find no contacts.
    world.preferences.values.clear();
    world.container.invalidate(supportContactsProvider);
    CardWindow view(kImports, kCards, world.models(), QSize(390, 844));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(waitUntilShown(view.window, "supportUnavailable"));
    EXPECT_FALSE(shows(view.window, "supportEmailButton"));
    EXPECT_FALSE(shows(view.window, "supportWhatsappButton"));
    expectTextsWhole(view.window, "unavailable");
    saveRender(view.window, "support_cards_unavailable_it_390");
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

TEST(SupportCardsWindow, TheButtonsOpenTheMailAndTheChatAndTheOperatorTypesAndSaves)
{
    MessageCapture messages;
    World world("it");
    CardWindow view(kImports, kCards, world.models(), QSize(1280, 800));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));

    click(view.window, "supportEmailButton");
    click(view.window, "supportWhatsappButton");
    // The links open asynchronously; waiting for both also protects the two index reads below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.launcher.opened.size() == 2; }, 5000));
    // The subject carries the company code of the session, ACME; %C2%B7 is the middle dot in
    // UTF-8.
    EXPECT_EQ(world.launcher.opened[0].toString(QUrl::FullyEncoded),
              "mailto:assistenza@vantoro.it?subject=Vantoro%201.1.4%20%C2%B7%20ACME");
    // The chat link takes digits only: "+39 333 123.45-67" loses its plus sign, spaces, dot and
    // hyphen and becomes 393331234567.
    EXPECT_EQ(world.launcher.opened[1].toString(QUrl::FullyEncoded), "https://wa.me/393331234567");

    // The fields were filled from the contacts; the operator replaces the
    // number with one too short and saves: refused, nothing sent.
    QQuickItem *number = waitUntilShown(view.window, "supportAdminWhatsappField");
    // The card shows the number as it was stored, with its punctuation; only the link is reduced
    // to digits.
    ASSERT_TRUE(number);
    EXPECT_EQ(number->property("text").toString(), "+39 333 123.45-67");
    click(view.window, number);
    QTest::keySequence(view.window, QKeySequence::SelectAll);
    typeText(view.window, "+39 12");
    // Each key reaches the view model as it is typed, before Save is clicked.
    EXPECT_EQ(world.admin->whatsapp(), "+39 12");
    click(view.window, "supportAdminSave");
    expectSnackBarOnTop(view.window, world.localizer.catalogue().supportAdminInvalid());

    // A valid number, but no backend to take it: the failure shows, the
    // typed values stay.
    click(view.window, number);
    // The refused "+39 12" is still in the field, so it is selected for the new number to replace
    // it.
    QTest::keySequence(view.window, QKeySequence::SelectAll);
    typeText(view.window, "+39 333 7654321");
    click(view.window, "supportAdminSave");
    // The recorder still holds the earlier refusal, so the test looks for the message among all
    // the texts instead of comparing the whole list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.snackBars.texts.contains(world.localizer.catalogue().deletionFailed()); }, 5000));
    EXPECT_EQ(number->property("text").toString(), "+39 333 7654321");
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

} // namespace
