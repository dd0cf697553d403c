// The account cards' view models without a window: the password card's
// field checks and the messages of a change's outcome, the language card's
// choices and confirmations, and the version card's copy, update offer and
// licence page.
#include "app_version_card_view_model.h"
#include "change_password_card_view_model.h"
#include "language_card_view_model.h"

#include "core/i18n/describe_error.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/legal/license_notices.h"
#include "core/pdf/pdf_fonts.h"
#include "core/update/app_update_provider.h"
#include "core/utils/password_hash.h"
#include "features/settings/domain/own_password_change_failure.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "l10n/qstring_printer.h"
#include "support/fake_preferences.h"
#include "support/snack_bar_recorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString kStoredPassword = QStringLiteral("vecchia1");

// Computed on the first call and then shared, so the forms do not each hash the password again.
const QString &storedHash()
{
    static const QString hash = PasswordHash::hash(kStoredPassword);
    return hash;
}

// A card over a recording action; `failure` is what the action raises.
struct PasswordCard {
    // The action captures this, so a PasswordCard must stay where it was built: a copy or a move
    // would leave the card calling the old object. The locale is set before any submit, so the
    // messages compared below are Italian.
    explicit PasswordCard(QString hash = storedHash())
        : card(localizer, std::move(hash),
               [this](QString newPassword) { return act(std::move(newPassword)); })
    {
        localizer.setLocale(QStringLiteral("it"));
    }

    // Submits and waits until the card is no longer busy.
    void submit(const QString &current, const QString &newPassword, const QString &confirmation)
    {
        card.submit(current, newPassword, confirmation);
        // The check of the current password runs on another thread, so the event loop has to turn
        // for the result to arrive. After ten seconds the expectation fails, but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card.busy(); }, 10000));
    }

    // The password is recorded before the failure is raised, so submitted also counts attempts
    // that fail. Being a coroutine, it keeps the exception in its task, and the card meets it when
    // it awaits the task.
    QCoro::Task<void> act(QString newPassword)
    {
        submitted.append(newPassword);
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }

    Localizer localizer;
    QStringList submitted;
    std::exception_ptr failure;
    SnackBarRecorder snackBars;
    // Declared last, so it is built after the localizer and the fields the action uses, and
    // destroyed before them.
    ChangePasswordCardViewModel card;
};

} // namespace

TEST(ChangePasswordCardTest, FieldsAreCheckedAsTypedAndOnlyAPassingFormIsSubmitted)
{
    // An empty string stands for no error. Passwords are taken untrimmed: " abcde" reaches the
    // minimum of six through its blank, and "abcdef " does not match "abcdef". With all fields
    // empty the confirmation has no error, because it equals the new password. Without a stored
    // hash even the right password is refused.
    const struct {
        const char *name;
        QString storedHash;
        QString current, newPassword, confirmation;
        PasswordFieldErrors errors;
    } cases[] = {
        {"all empty",
         storedHash(),
         "",
         "",
         "",
         {"Inserisci la password attuale.", "Inserisci una nuova password.", ""}},
        {"wrong current",
         storedHash(),
         "vecchia2",
         "nuova12",
         "nuova12",
         {"Password attuale errata.", "", ""}},
        {"five characters", storedHash(), kStoredPassword, "abcde", "abcde", {"", "Almeno 6 caratteri.", ""}},
        {"six characters", storedHash(), kStoredPassword, "abcdef", "abcdef", {}},
        {"a leading blank counts", storedHash(), kStoredPassword, " abcde", " abcde", {}},
        {"a trailing blank in the confirmation",
         storedHash(),
         kStoredPassword,
         "abcdef",
         "abcdef ",
         {"", "", "Le password non coincidono."}},
        {"a current password with a trailing blank",
         storedHash(),
         kStoredPassword + " ",
         "abcdef",
         "abcdef",
         {"Password attuale errata.", "", ""}},
        {"no stored hash",
         QString(),
         kStoredPassword,
         "abcdef",
         "abcdef",
         {"Password attuale errata.", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so errors, submitted passwords and messages do not carry over.
        PasswordCard form(c.storedHash);
        form.submit(c.current, c.newPassword, c.confirmation);
        EXPECT_EQ(form.card.currentError(), c.errors.current);
        EXPECT_EQ(form.card.newError(), c.errors.newPassword);
        EXPECT_EQ(form.card.confirmationError(), c.errors.confirmation);
        // One error in any field is enough to keep the action from being called. A passing form
        // hands over the new password exactly as typed, with its blanks.
        EXPECT_EQ(form.submitted, c.errors.any() ? QStringList() : QStringList{c.newPassword});
        // Field errors show no snack bar, while a form that passes ends with one, so exactly one
        // of the two conditions holds.
        EXPECT_EQ(form.snackBars.texts.isEmpty(), c.errors.any());
    }
}

TEST(ChangePasswordCardTest, TheOutcomeIsSaidAndOnlyASuccessEmptiesTheFields)
{
    const QString prefix = QStringLiteral("Impossibile aggiornare la password: ");
    // A null failure lets the action succeed. The known failures are told in the localized texts,
    // and any other exception shows its own message after the same prefix.
    const struct {
        const char *name;
        std::exception_ptr failure;
        QString snackBar;
    } cases[] = {
        {"done", nullptr, "Password aggiornata."},
        {"offline", std::make_exception_ptr(OwnPasswordChangeException(OwnPasswordChangeFailure::offline)),
         prefix + localizationsFor("it")->passwordOffline()},
        {"not yet on the cloud",
         std::make_exception_ptr(OwnPasswordChangeException(OwnPasswordChangeFailure::notYetOnCloud)),
         prefix + localizationsFor("it")->passwordNotYetOnCloud()},
        {"another error", std::make_exception_ptr(std::runtime_error("disco pieno")), prefix + "disco pieno"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PasswordCard form;
        form.failure = c.failure;
        // The spies are attached before the submit, since busy is already set when card.submit
        // returns.
        QSignalSpy cleared(&form.card, &ChangePasswordCardViewModel::fieldsCleared);
        QSignalSpy busy(&form.card, &ChangePasswordCardViewModel::busyChanged);
        form.submit(kStoredPassword, "nuova-segreta", "nuova-segreta");
        EXPECT_EQ(form.snackBars.texts, QStringList{c.snackBar});
        EXPECT_EQ(cleared.count(), c.failure ? 0 : 1);
        // One signal when busy turns on and one when it turns off, for a failure as for a success.
        // Without the second, the form would stay locked after an error.
        EXPECT_EQ(busy.count(), 2) << "busy from the press to the end";
    }
    EXPECT_EQ(OwnPasswordChangeException(OwnPasswordChangeFailure::notYetOnCloud).toString(),
              QStringLiteral("OwnPasswordChangeException(notYetOnCloud)"));
}

TEST(ChangePasswordCardTest, ASecondPressWhileBusyStartsNothing)
{
    PasswordCard form;
    // Calls the card directly, because the form's own submit would wait until the first change is
    // over and the second press would come too late.
    form.card.submit(kStoredPassword, "abcdef", "abcdef");
    EXPECT_TRUE(form.card.busy()) << "the current password is checked off the UI thread";
    // This press is dropped and not queued: once the card is free again, only "abcdef" has reached
    // the action.
    form.card.submit(kStoredPassword, "ghijkl", "ghijkl");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.card.busy(); }, 10000));
    EXPECT_EQ(form.submitted, QStringList{"abcdef"});
}

namespace {

struct LanguageWorld {
    // The flag and the device's language are set before the binding is created, so the binding
    // starts from the prepared state and not from that of the machine running the test.
    explicit LanguageWorld(const QString &deviceLocale)
    {
        preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
        container.notifier(devicePreferredLocalesProvider).setState({deviceLocale});
        binding = std::make_unique<LocalizerBinding>(container, localizer);
    }
    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    // Held by pointer so that it can be built at the end of the constructor. It is declared after
    // the container and the localizer it was given, so it is destroyed before them.
    std::unique_ptr<LocalizerBinding> binding;
    SnackBarRecorder snackBars;
};

} // namespace

TEST(LanguageCardTest, AChoiceSwitchesTheViewsAndIsConfirmedInTheirNewLanguage)
{
    LanguageWorld world(QStringLiteral("it-IT"));
    LanguageCardViewModel card(world.container, world.localizer);
    // The empty value stands for the device entry, which is selected as long as no language has
    // been chosen.
    EXPECT_EQ(card.selectedValue(), QString());
    EXPECT_EQ(card.deviceDetail(), QStringLiteral("Ora: Italiano"));

    card.chooseAndConfirm(QStringLiteral("en"));
    // Checked without turning the event loop: the views have switched by the time the call
    // returns.
    EXPECT_EQ(world.localizer.localeName(), QStringLiteral("en"));
    EXPECT_EQ(card.selectedValue(), QStringLiteral("en"));
    EXPECT_EQ(card.deviceDetail(), QString()) << "the detail belongs to the selected device entry";
    // The confirmation is already in English, so the switch must come before the message is
    // composed.
    EXPECT_EQ(world.snackBars.texts, QStringList{localizationsFor("en")->languageChanged("English")});
}

TEST(LanguageCardTest, TheDeviceEntryNamesTheLanguageTheViewsShow)
{
    // A Japanese device: the views fall back to German while the language of
    // documents is Italian.
    LanguageWorld world(QStringLiteral("ja-JP"));
    LanguageCardViewModel card(world.container, world.localizer);
    // French first, so that going back to the device entry is a visible change and not a repeat of
    // the starting state.
    card.chooseAndConfirm(QStringLiteral("fr"));
    ASSERT_EQ(world.localizer.localeName(), QStringLiteral("fr"));

    card.chooseAndConfirm(QString());
    // The two languages differ on purpose: documents use "it" while the views show "de". The
    // detail and the confirmation must therefore name Deutsch, and a card that read
    // effectiveLanguageProvider for them would name Italian.
    ASSERT_EQ(world.container.read(effectiveLanguageProvider).code(), QStringLiteral("it"));
    EXPECT_EQ(world.localizer.localeName(), QStringLiteral("de"));
    EXPECT_EQ(card.deviceDetail(), localizationsFor("de")->languageSystemDefaultDetail("Deutsch"));
    EXPECT_EQ(world.snackBars.texts.last(), localizationsFor("de")->languageChanged("Deutsch"));
}

namespace {

struct VersionWorld {
    // Declared first, so the folder is removed last, after the container whose configuration
    // points to it.
    QTemporaryDir downloads;
    VersionWorld()
    {
        // A site that never answers: the controller can take an offer, and
        // its download fails.
        AppUpdateConfig config;
        config.updateBaseUrl = QStringLiteral("http://127.0.0.1:1");
        // The running build, which also appears in the version label. The offer below carries
        // build 9, one above it.
        config.runningBuild = 8;
        config.downloadFolder = downloads.path();
        container.notifier(appUpdateConfigProvider).setState(config);
        localizer.setLocale(QStringLiteral("it"));
    }
    ProviderContainer container;
    Localizer localizer;
    SnackBarRecorder snackBars;
};

} // namespace

TEST(AppVersionCardTest, CopyGivesTheVersionLabel)
{
    VersionWorld world;
    AppVersionCardViewModel card(world.container, world.localizer);
    // Build 8 comes from the configuration above, but 1.1.4 is not set in this test, so the
    // literal has to match the version the card takes from elsewhere.
    EXPECT_EQ(card.versionText(), QStringLiteral("Versione 1.1.4 (build 8)"));
    card.copyVersion();
    // The clipboard gets the bare label, while the message adds "copiata" to it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Versione 1.1.4 (build 8)"));
    EXPECT_EQ(world.snackBars.texts, QStringList{"Versione 1.1.4 (build 8) copiata"});
}

TEST(AppVersionCardTest, AnOfferedUpdateInstallsThroughTheController)
{
    VersionWorld world;
    AppVersionCardViewModel card(world.container, world.localizer);
    EXPECT_FALSE(card.updateOffered());
    EXPECT_EQ(card.updateText(), QStringLiteral("Hai l'ultima versione."));

    UpdateManifest offer;
    offer.version = QStringLiteral("1.2.0");
    offer.build = 9;
    offer.windows = UpdateFile{QStringLiteral("Vantoro-Setup.exe"), QStringLiteral("ab"), std::nullopt};
    // The offer is put straight into the provider's state, so no manifest has to be fetched for
    // the card to show it.
    AppUpdateState offered;
    offered.available = offer;
    world.container.notifier(appUpdateProvider).setState(offered);
    EXPECT_TRUE(card.updateOffered());
    EXPECT_TRUE(card.installEnabled());
    EXPECT_EQ(card.updateText(), QStringLiteral("Nuova versione disponibile: Versione 1.2.0 (build 9)"));

    card.install();
    // The controller takes the offer: it downloads (and here, with no update
    // site, fails), and the button is off while it downloads.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return world.container.read(appUpdateProvider).phase != UpdatePhase::idle; }, 5000));
    // The state is copied and only its phase is set, so the offer stays in place and the button
    // can be off only because of the download. Forcing the phase avoids racing with the real
    // download, which ends quickly here.
    AppUpdateState downloading = world.container.read(appUpdateProvider);
    downloading.phase = UpdatePhase::downloading;
    world.container.notifier(appUpdateProvider).setState(downloading);
    EXPECT_FALSE(card.installEnabled());
}

TEST(AppVersionCardTest, TheLicencePageListsTheNoticesAndNoEmptyLegalBlock)
{
    // The notices are one list for the whole process, so it is emptied first. Entries left by
    // other code would otherwise show up among the labels compared below.
    LicenseNotices::instance().clear();
    registerFontLicenses();
    // The text is given as a function, so it can be produced when the notices are loaded and not
    // when they are registered.
    LicenseNotices::instance().add(QStringLiteral("OpenHolidays (holiday data)"),
                                   [] { return QStringLiteral("Open Database License (ODbL) v1.0"); });
    VersionWorld world;
    AppVersionCardViewModel card(world.container, world.localizer);
    EXPECT_EQ(card.legalText(), QString()) << "both notices are empty in every language";
    // Each language is asked directly, since the card's own text covers only the current one. As
    // soon as a legal notice is filled in for a language, its expectation here has to change.
    for (const char *language : {"it", "en", "de", "es", "fr", "pt", "ro", "pl", "nl"}) {
        EXPECT_EQ(AppVersionCardViewModel::legalTextOf(*localizationsFor(language), 2026, "Vantoro"),
                  QString())
            << language;
    }

    card.loadNotices();
    // The notices are loaded asynchronously, so the list is read only once loading has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.noticesLoading(); }, 5000));
    QStringList labels;
    for (const QVariant &notice : card.notices()) {
        labels << notice.toMap().value("packageLabel").toString();
        // An entry whose function gave no text would appear on the page as a bare label.
        EXPECT_FALSE(notice.toMap().value("text").toString().isEmpty());
    }
    EXPECT_EQ(labels, QStringList({"Noto Sans (font)", "OpenHolidays (holiday data)"}));
    // Leaves the shared list empty for the tests that run after this one.
    LicenseNotices::instance().clear();
}
