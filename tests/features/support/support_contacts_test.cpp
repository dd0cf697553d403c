// The support contacts without a backend account: the checks of the admin
// card's fields, the two addresses the buttons open, the device's cache, and
// what the office's card shows and does for each kind of contacts.
#include "features/support/support_contacts.h"
#include "features/support/support_contacts_cards.h"

#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/app_sessions.h"
#include "support/fake_preferences.h"
#include "support/fake_url_launcher.h"
#include "support/snack_bar_recorder.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SupportContacts, FieldChecksAcceptWhatTheOperatorMayPublish)
{
    // Blanks around the address are accepted, as the second row shows, while a blank inside it is
    // refused.
    const struct {
        const char *text;
        bool valid;
    } emails[] = {
        {"assistenza@vantoro.it", true},
        {"  a.b+c@mail.example.org  ", true},
        {"a@b.c", true},
        {"assistenza@vantoro", false},     // no dot after the at sign
        {"assistenza@.it", false},         // nothing before the dot
        {"assistenza@vantoro.", false},    // nothing after the dot
        {"assi stenza@vantoro.it", false}, // a blank
        {"a@b@vantoro.it", false},         // two at signs
        {"@vantoro.it", false},
        {"", false},
    };
    for (const auto &c : emails) {
        EXPECT_EQ(SupportContacts::isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
    }

    // The limits are inclusive: 8 and 15 digits pass, 7 and 16 do not. Blanks, dots and dashes
    // separate and are not counted, so "+39 333 123.45-67" has 12 digits. A letter refuses the
    // number.
    const struct {
        const char *text;
        bool valid;
        const char *digits; // nullptr: none
    } numbers[] = {
        {"+39 333 123.45-67", true, "393331234567"},
        {"  3331234567 ", true, "3331234567"},
        {"12345678", true, "12345678"},                // 8 digits
        {"+123456789012345", true, "123456789012345"}, // 15 digits
        {"1234567", false, "1234567"},                 // 7 digits
        {"+1234567890123456", false, "1234567890123456"},
        {"+39 12", false, "3912"},
        {"+39 333 1234 5678 9012 345", false, "3933312345678901234"}, // 19 digits
        {"+39 333 12A4567", false, "393331245 67"},
        {"39+3331234567", false, "393331234567"}, // "+" only in front
        {"WhatsApp", false, nullptr},
    };
    for (const auto &c : numbers) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(SupportContacts::isValidWhatsapp(text), c.valid) << c.text;
        // The digits are compared for valid numbers and for texts without any digit. For the other
        // refused rows only the validity is checked.
        if (c.valid || !c.digits) {
            // whatsappDigits() works on the text as given and does not ask isValidWhatsapp()
            // first. "WhatsApp" gives no value rather than an empty one.
            const auto digits = SupportContacts{std::nullopt, text}.whatsappDigits();
            EXPECT_EQ(digits, c.digits ? std::optional<QString>(QString::fromUtf8(c.digits)) : std::nullopt)
                << c.text;
        }
    }
    // A missing number behaves like a text without digits, so a caller has one case to handle.
    EXPECT_EQ(SupportContacts{}.whatsappDigits(), std::nullopt);
}

TEST(SupportContacts, TheMailAddressCarriesTheSubjectEncodedAndTheChatTheDigits)
{
    // Compared in the fully encoded form, because the default form of toString() may show encoded
    // characters decoded and hide a wrong encoding.
    EXPECT_EQ(supportMailUrl("assistenza@vantoro.it", "1.1.4", "ACME").toString(QUrl::FullyEncoded),
              "mailto:assistenza@vantoro.it?subject=Vantoro%201.1.4%20%C2%B7%20ACME");
    // Signed out: the subject ends with the middle dot and a blank.
    EXPECT_EQ(supportMailUrl("assistenza@vantoro.it", "1.1.4", "").toString(QUrl::FullyEncoded),
              "mailto:assistenza@vantoro.it?subject=Vantoro%201.1.4%20%C2%B7%20");
    // The host is a parameter and the digits go into the path without the "+".
    EXPECT_EQ(supportWhatsappUrl("wa.me", "393331234567").toString(QUrl::FullyEncoded),
              "https://wa.me/393331234567");
}

// One device around the office's card. The card is the last member and so is destroyed first,
// before the container and the localizer it was built with.
struct Card {
    FakePreferences preferences;
    FakeUrlLauncher launcher;
    SnackBarRecorder snackBars;
    ProviderContainer container;
    Localizer localizer;
    std::unique_ptr<SupportCardViewModel> card;

    // A null text leaves its key out of the preferences, as on a device that has never read the
    // contacts. An empty text is stored as "", which is how a null from the cloud is cached.
    Card(const QString &email, const QString &whatsapp)
    {
        localizer.setLocale(QStringLiteral("it"));
        if (!email.isNull()) {
            preferences.setString(support_contacts::kEmailKey, email);
        }
        if (!whatsapp.isNull()) {
            preferences.setString(support_contacts::kWhatsappKey, whatsapp);
        }
        // Built here and not as a plain member, because the preferences must be filled before the
        // card reads them.
        card = std::make_unique<SupportCardViewModel>(container, localizer);
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which GoogleTest
        // does not allow in a constructor. The test goes on after a timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card->contacts()->loading(); }, 5000));
    }
};

// Without a backend client (as offline, before the backend sign-in) the card
// shows the contacts the device read last.
TEST(SupportCardViewModel, ShowsTheCachedContactsAsButtonsOrTheUnavailableLine)
{
    const struct {
        const char *name;
        QString email;
        QString whatsapp;
        bool showsEmail;
        bool showsWhatsapp;
        bool unavailable;
    } cases[] = {
        {"both", "assistenza@vantoro.it", "+39 333 123.45-67", true, true, false},
        {"e-mail only", "assistenza@vantoro.it", "", true, false, false},
        {"number only", "", "+39 333 1234567", false, true, false},
        {"never read", QString(), QString(), false, false, true},
        {"both null in the cloud", "", "", false, false, true},
        // A number without a digit and no e-mail: no button, and no
        // unavailable line either (the number is not empty).
        {"number without digits", "", "WhatsApp", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Card view(c.email, c.whatsapp);
        EXPECT_EQ(view.card->showsEmail(), c.showsEmail);
        // Without an e-mail button email() must be empty. Qt compares a null QString equal to "",
        // so this does not tell the two apart.
        EXPECT_EQ(view.card->email(), c.showsEmail ? c.email : QString());
        EXPECT_EQ(view.card->showsWhatsapp(), c.showsWhatsapp);
        // Not simply the opposite of the two buttons: in the last case all three are false.
        EXPECT_EQ(view.card->unavailable(), c.unavailable);
    }
}

TEST(SupportCardViewModel, OpensTheMailAndTheChatAndSaysWhenNothingOpened)
{
    Card view("assistenza@vantoro.it", "+39 333 123.45-67");
    // The session is set after the card was built, so the company code in the subject has to be
    // the one at the time of the tap.
    view.container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "ACME", "Ufficio"));
    // Waits again, in case the change of session made the card load once more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.card->contacts()->loading(); }, 5000));
    view.card->openEmail();
    view.card->openWhatsapp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.launcher.opened.size() == 2; }, 5000));
    EXPECT_EQ(view.launcher.opened[0].toString(QUrl::FullyEncoded),
              "mailto:assistenza@vantoro.it?subject=Vantoro%201.1.4%20%C2%B7%20ACME");
    EXPECT_EQ(view.launcher.opened[1].toString(QUrl::FullyEncoded), "https://wa.me/393331234567");
    // A snack bar that must not appear gives nothing to wait for, so a late one gets 20 ms to show
    // up.
    QTest::qWait(20);
    EXPECT_TRUE(view.snackBars.texts.isEmpty());

    // Refused, then failing: the contact as stored is named.
    view.launcher.answer = false;
    view.card->openWhatsapp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.snackBars.texts.size() == 1; }, 5000));
    // The message gives the number with its blanks and signs, not the bare digits used for the
    // address.
    EXPECT_EQ(view.snackBars.texts[0], "Impossibile aprire l'app: il contatto è +39 333 123.45-67.");
    // The answer stays false, and the error is now set as well. It must end in the same kind of
    // message, without its own text being shown.
    view.launcher.error = "no mail program";
    view.card->openEmail();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.snackBars.texts.size() == 2; }, 5000));
    EXPECT_EQ(view.snackBars.texts[1], "Impossibile aprire l'app: il contatto è assistenza@vantoro.it.");
}

TEST(SupportContactsAdminViewModel, RefusesInvalidFieldsWithoutWriting)
{
    FakePreferences preferences;
    SnackBarRecorder snackBars;
    ProviderContainer container;
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    preferences.setString(support_contacts::kEmailKey, "assistenza@vantoro.it");
    SupportContactsAdminViewModel card(container, localizer);
    // The fields are filled from the cache here, as there is no backend client. The number was
    // never stored and shows as "".
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.prefilled(); }, 5000));
    EXPECT_EQ(card.email(), "assistenza@vantoro.it");
    EXPECT_EQ(card.whatsapp(), "");

    // One bad field refuses the whole save: the third row has a valid number and fails for the
    // blank in its address. The empty fields in the first two rows are allowed, so the other field
    // causes the refusal.
    const struct {
        const char *email;
        const char *whatsapp;
    } refused[] = {{"assistenza@vantoro", ""}, {"", "+39 12"}, {"a b@c.it", "+39 333 1234567"}};
    for (const auto &c : refused) {
        card.setEmail(c.email);
        card.setWhatsapp(c.whatsapp);
        card.save();
        // Checked right after save(), without waiting: the refusal happens before any saving
        // starts.
        EXPECT_FALSE(card.saving()) << c.email << c.whatsapp;
    }
    // One message for each refused attempt, three in all, and none of another kind.
    EXPECT_EQ(snackBars.texts, QStringList(3, localizer.catalogue().supportAdminInvalid()));
    // The typed values stay.
    EXPECT_EQ(card.email(), "a b@c.it");
}

} // namespace
