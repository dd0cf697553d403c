/*
 * Assembles the operator's settings section by filling a set of card makers and handing it to the
 * section's view model. The section sees cards as plain objects, so it needs no knowledge of the
 * features that supply them. The password card is the special case: its maker adds a submit
 * action, and a separate function passes a new stored hash to a card already made.
 */
#include "app/super_admin_settings_page.h"

#include "app/app_pages.h"

#include "features/billing/presentation/widgets/billing_settings_card_model.h"
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"
#include "features/settings/data/super_admin_own_password.h"
#include "features/settings/presentation/cards/account/app_version_card_view_model.h"
#include "features/settings/presentation/cards/account/change_password_card_view_model.h"
#include "features/settings/presentation/cards/account/language_card_view_model.h"
#include "features/settings/presentation/cards/releases/release_tiles_view_model.h"
#include "features/superadmin/presentation/providers/super_admin_settings_providers.h"
#include "features/superadmin/presentation/screens/super_admin_settings_view_model.h"
#include "features/support/support_contacts_cards.h"
#include "features/tour/content/tour_routes.h"

#include <QtQml/qqmlextensionplugin.h>

// The support contacts card's module (the program's route table imports
// the modules of the other cards).
Q_IMPORT_QML_PLUGIN(Vantoro_SupportPlugin)

SuperAdminSettingsCards superAdminSettingsCards()
{
    SuperAdminSettingsCards cards;
    cards.tourRestart = tourRestartCardMaker(superAdminTour());
    // The lambda captures nothing; container, localizer and hash arrive when the card is made. The
    // card is returned as a QObject owned by the given parent.
    cards.changePassword = [](ProviderContainer &container, Localizer &localizer, QString storedHash,
                              QObject *parent) -> QObject * {
        // The action keeps a reference to the container and runs when the user submits, long after
        // this maker has returned, so the container must outlive the card. The repository is read
        // at that moment.
        ChangePasswordCardViewModel::SubmitAction submit = [&container](QString newPassword) {
            return changeSuperAdminOwnPassword(
                container, container.read(superAdminSettingsRepositoryProvider), std::move(newPassword));
        };
        return new ChangePasswordCardViewModel(localizer, std::move(storedHash), std::move(submit), parent);
    };
    cards.setStoredHash = [](QObject *card, QString storedHash) {
        // The maker returned a plain QObject, so the type has to be recovered here. A null pointer
        // or another kind of card makes the cast null, and the call does nothing.
        if (auto *password = qobject_cast<ChangePasswordCardViewModel *>(card)) {
            password->setStoredHash(std::move(storedHash));
        }
    };
    // The remaining cards need no extra action, so the shared makeViewModel template serves as
    // their maker.
    cards.billingSettings = &makeViewModel<BillingSettingsCardModel>;
    cards.supportContacts = &makeViewModel<SupportContactsAdminViewModel>;
    cards.language = &makeViewModel<LanguageCardViewModel>;
    cards.reportBug = &makeViewModel<ReportBugCardViewModel>;
    cards.appVersion = &makeViewModel<AppVersionCardViewModel>;
    cards.releases = &makeViewModel<ReleaseTilesViewModel>;
    return cards;
}

SuperAdminSettingsViewModel *createSuperAdminSettingsViewModel(ProviderContainer &container,
                                                               Localizer &localizer, QObject *parent)
{
    // Each call builds a fresh set of makers, so two view models share no card state through it.
    return new SuperAdminSettingsViewModel(container, localizer, superAdminSettingsCards(), parent);
}
