// The language menu's controller: the button's text, the entries with the
// current choice marked, and choosing an entry.
#include "shared/widgets/language_menu_controller.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "l10n/qstring_printer.h"
#include "support/fake_preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Takes one key from each entry in order. An entry without the key gives an empty string and keeps
// its place, so the lists still line up when compared.
QStringList field(const QVariantList &items, const char *name)
{
    QStringList result;
    for (const QVariant &item : items) {
        result << item.toMap().value(QLatin1String(name)).toString();
    }
    return result;
}

} // namespace

TEST(LanguageMenuControllerTest, EntriesSelectionAndChoice)
{
    FakePreferences preferences;
    preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
    ProviderContainer container;
    // Set before the binding and the controller are made, so the first step already sees a
    // Japanese device. Japanese is not among the nine entries, which makes that step test the
    // fallback.
    container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("ja-JP")});
    Localizer localizer;
    const LocalizerBinding binding(container, localizer);
    LanguageMenuController controller(container, localizer);
    QSignalSpy changed(&controller, &LanguageMenuController::changed);

    EXPECT_EQ(field(controller.languageItems(), "text"),
              QStringList({"Italiano", "English", "Español", "Français", "Deutsch", "Português", "Română",
                           "Polski", "Nederlands"}));
    EXPECT_EQ(field(controller.languageItems(), "value"),
              QStringList({"it", "en", "es", "fr", "de", "pt", "ro", "pl", "nl"}));

    // The steps run in order on one controller, each from the state the last one left: the final
    // step goes back to the device's language after Romanian was stored.
    const struct {
        // Null checks the start without choosing; an empty string is a real choice, the device's
        // language.
        const char *choice;
        const char *currentName;
        // The language of the screens, whose texts the menu shows.
        const char *screens;
        const char *selectedValue;
        // No value is not the same as an empty string: choosing the device's language must leave
        // nothing stored under the key.
        std::optional<QString> lastUsed;
    } steps[] = {
        // A Japanese device: German screens, and the button names German
        // too, not the effective language of documents (Italian).
        {nullptr, "Deutsch", "de", "", std::nullopt},
        {"fr", "Français", "fr", "fr", "fr"},
        {"ro", "Română", "ro", "ro", "ro"},
        {"", "Deutsch", "de", "", std::nullopt},
    };
    int notifications = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.choice ? step.choice : "(start)");
        if (step.choice) {
            controller.choose(QString::fromLatin1(step.choice));
            // No event loop runs between the choice and this count, so the signal must come from
            // within choose(). More than one signal per choice is accepted.
            EXPECT_GT(changed.count(), notifications) << "the menu redraws at once";
            notifications = changed.count();
        }
        EXPECT_EQ(controller.currentName(), QString::fromUtf8(step.currentName));
        const auto screenTexts = localizationsFor(QString::fromLatin1(step.screens));
        EXPECT_EQ(controller.tooltip(), screenTexts->languageCardTitle());
        EXPECT_EQ(controller.deviceText(), screenTexts->languageSystemDefault());
        EXPECT_EQ(controller.selectedValue(), QLatin1String(step.selectedValue));
        EXPECT_EQ(preferences.getString(LanguageStorage::kLastUsedKey), step.lastUsed);
    }
}
