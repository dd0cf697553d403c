/*
 * Follows the billing profile of one company and turns it into a status line and an edit action.
 * follow() maps each provider value to a state and a cached profile, and the getters derive their
 * answers from those two. Editing starts from the cached profile, or from firstProfile() when
 * there is none. A saved record is not copied back: the provider is invalidated and its new value
 * arrives through the subscription.
 */
#include "features/billing/presentation/widgets/billing_profile_card_model.h"

#include "core/billing/invoice_problem.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/providers/settled_value.h"
#include "core/session/session_providers.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "l10n/generated/app_localizations.h"

// The company code is read once, so the card stays with that company for its whole life.
BillingProfileCardModel::BillingProfileCardModel(ProviderContainer &container, Localizer &localizer,
                                                 QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_companyCode(container.read(currentCompanyCodeProvider))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &BillingProfileCardModel::changed);
    follow();
}

void BillingProfileCardModel::follow()
{
    using Value = AsyncValue<std::optional<CompanyBillingProfile>>;
    const auto take = [this](const Value &value) {
        // Loading is tested first, so a reload counts as loading even if the value still carries
        // earlier data. m_profile keeps its old content while loading or failed, so readers must
        // check m_state before relying on it, as complete() and canEdit() do.
        if (value.isLoading()) {
            m_state = State::loading;
        } else if (value.hasError()) {
            m_state = State::failed;
        } else {
            m_state = State::loaded;
            m_profile = value.value();
        }
        emit changed();
    };
    m_subscription = m_container.listen(companyBillingProfileProvider(m_companyCode), take);
    take(m_container.read(companyBillingProfileProvider(m_companyCode)));
}

bool BillingProfileCardModel::complete() const
{
    return m_state == State::loaded && m_profile && customerProblems(*m_profile).isEmpty();
}

QString BillingProfileCardModel::statusText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    switch (m_state) {
    case State::loading:
        return QString();
    case State::failed:
        return texts.billingOffline();
    case State::loaded:
        break;
    }
    // A missing profile and one with customer problems give the same text. Passing this check also
    // guarantees that m_profile holds a value for the lines below.
    if (!complete()) {
        return texts.billingProfileMissing();
    }
    const auto filled = [](const std::optional<QString> &value) {
        return value && !value->trimmed().isEmpty() ? *value : QString();
    };
    // The VAT number wins and the tax code is the fallback. A VAT number of only spaces counts as
    // absent, so with tax code "X1" the line shows "X1".
    QString id = filled(m_profile->vatNumber);
    if (id.isEmpty()) {
        id = filled(m_profile->taxCode);
    }
    QStringList parts{filled(m_profile->legalName), texts.invoiceVat(id)};
    // Empty parts are dropped so that the separator never stands alone at either end.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

CompanyBillingProfile
BillingProfileCardModel::firstProfile(const QString &companyCode,
                                      const std::optional<CompanyBrandingSetting> &branding,
                                      const std::optional<CompanyLicense> &license)
{
    const auto filled = [](const std::optional<QString> &value) {
        return value && !value->trimmed().isEmpty() ? value : std::nullopt;
    };
    CompanyBillingProfile profile;
    profile.companyCode = companyCode;
    // Blank text counts as absent: a display name of " " with the registry name "Alfa" gives
    // "Alfa". The VAT number and the address have no such fallback and stay empty without
    // branding.
    profile.legalName = branding ? filled(branding->displayName) : std::nullopt;
    if (!profile.legalName && license) {
        profile.legalName = filled(license->companyName);
    }
    if (branding) {
        profile.vatNumber = filled(branding->vatNumber);
        profile.address = filled(branding->address);
    }
    profile.country = QStringLiteral("IT");
    return profile;
}

void BillingProfileCardModel::edit(QQuickItem *view)
{
    // After a failed read m_profile may be empty although a profile is stored. Requiring the
    // loaded state keeps that case from being taken for a company without a profile.
    if (canEdit()) {
        UncaughtErrors::runDetached(_edit(this, view));
    }
}

QCoro::Task<> BillingProfileCardModel::_edit(QPointer<BillingProfileCardModel> self,
                                             QPointer<QQuickItem> view)
{
    ProviderContainer &container = self->m_container;
    const QString code = self->m_companyCode;
    CompanyBillingProfile profile;
    // The profile is copied, so a reload while the dialog is open does not alter what is being
    // edited.
    if (self->m_profile) {
        profile = *self->m_profile;
    } else {
        QCoro::Task<AsyncValue<std::optional<CompanyBrandingSetting>>> brandingRead =
            settledValue(container, companyBrandingProvider, QPointer<QObject>(self.data()));
        const AsyncValue<std::optional<CompanyBrandingSetting>> branding = co_await std::move(brandingRead);
        QCoro::Task<AsyncValue<std::optional<CompanyLicense>>> licenseRead =
            settledValue(container, companyLicenseByCodeProvider(code), QPointer<QObject>(self.data()));
        const AsyncValue<std::optional<CompanyLicense>> license = co_await std::move(licenseRead);
        // The card may have been destroyed during the two reads, and the localizer is reached
        // through it. The container and the code are locals and do not depend on it.
        if (!self) {
            co_return;
        }
        // A read that ended without a value is passed as none, so the dialog still opens, with
        // fewer fields filled in.
        profile = firstProfile(code, branding.hasValue() ? branding.value() : std::nullopt,
                               license.hasValue() ? license.value() : std::nullopt);
    }
    QCoro::Task<std::optional<CompanyBillingProfile>> editing =
        showBillingProfileDialog(view, container, self->m_localizer, profile);
    const std::optional<CompanyBillingProfile> saved = co_await std::move(editing);
    // Only locals are used here, so a saved profile is read again for other listeners even when
    // this card is gone. A cancel leaves the provider as it is.
    if (saved) {
        container.invalidate(companyBillingProfileProvider(code));
    }
}
