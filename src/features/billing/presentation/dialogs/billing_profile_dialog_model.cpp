#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"

#include "core/billing/invoice_problem.h"
#include "core/billing/subscription_error.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/module_dialogs.h"

#include <memory>

namespace {

std::optional<QString> valueOf(const QVariantMap &fields, const char *name)
{
    const QString text = fields.value(QLatin1String(name)).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

BillingProfileDialogModel::BillingProfileDialogModel(ProviderContainer &container, Localizer &localizer,
                                                     CompanyBillingProfile profile, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_companyCode(profile.companyCode)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    m_fields = {{QStringLiteral("name"), text(profile.legalName)},
                {QStringLiteral("vat"), text(profile.vatNumber)},
                {QStringLiteral("taxCode"), text(profile.taxCode)},
                {QStringLiteral("address"), text(profile.address)},
                {QStringLiteral("postalCode"), text(profile.postalCode)},
                {QStringLiteral("city"), text(profile.city)},
                {QStringLiteral("province"), text(profile.province)},
                {QStringLiteral("country"), profile.country},
                {QStringLiteral("sdi"), text(profile.sdiCode)},
                {QStringLiteral("pec"), text(profile.pec)}};
}

CompanyBillingProfile BillingProfileDialogModel::_profile() const
{
    CompanyBillingProfile profile;
    profile.companyCode = m_companyCode;
    profile.legalName = valueOf(m_fields, "name");
    profile.vatNumber = valueOf(m_fields, "vat");
    profile.taxCode = valueOf(m_fields, "taxCode");
    profile.address = valueOf(m_fields, "address");
    profile.postalCode = valueOf(m_fields, "postalCode");
    profile.city = valueOf(m_fields, "city");
    profile.province = valueOf(m_fields, "province");
    profile.country = valueOf(m_fields, "country").value_or(QStringLiteral("IT")).toUpper();
    profile.sdiCode = valueOf(m_fields, "sdi");
    profile.pec = valueOf(m_fields, "pec");
    return profile;
}

void BillingProfileDialogModel::setField(const QString &name, const QString &text)
{
    if (m_fields.contains(name)) {
        m_fields.insert(name, text);
    }
}

void BillingProfileDialogModel::save()
{
    UncaughtErrors::runDetached(_save(this));
}

QCoro::Task<> BillingProfileDialogModel::_save(QPointer<BillingProfileDialogModel> self)
{
    if (!self || self->m_saving) {
        co_return;
    }
    const CompanyBillingProfile profile = self->_profile();
    const QList<InvoiceProblem> problems = customerProblems(profile);
    if (!problems.isEmpty()) {
        QStringList lines;
        for (const InvoiceProblem problem : problems) {
            lines << invoiceProblemText(self->m_localizer.catalogue(), problem);
        }
        self->m_errors = lines;
        emit self->changed();
        co_return;
    }
    self->m_saving = true;
    self->m_errors.clear();
    emit self->changed();
    const std::shared_ptr<BillingService> service = self->m_container.read(billingServiceProvider);
    try {
        QCoro::Task<void> saving = service->saveProfile(profile);
        co_await std::move(saving);
        if (self && self->m_open) {
            self->m_saved = profile;
            self->m_saving = false;
            emit self->changed();
            emit self->closeRequested();
        }
    } catch (const SubscriptionError &error) {
        if (self && self->m_open) {
            self->m_saving = false;
            self->m_errors = {billingErrorText(self->m_localizer.catalogue(), error.error())};
            emit self->changed();
        }
    }
}

QCoro::Task<std::optional<CompanyBillingProfile>> showBillingProfileDialog(QPointer<QQuickItem> context,
                                                                           ProviderContainer &container,
                                                                           Localizer &localizer,
                                                                           CompanyBillingProfile profile)
{
    auto *model = new BillingProfileDialogModel(container, localizer, std::move(profile));
    const auto saved = std::make_shared<std::optional<CompanyBillingProfile>>();
    QObject::connect(model, &BillingProfileDialogModel::closeRequested, model,
                     [saved, model] { *saved = model->saved(); });
    QCoro::Task<> showing =
        runModuleDialog(context, QStringLiteral("Vantoro.Billing"), QStringLiteral("BillingProfileDialog"),
                        model, localizer, QStringLiteral("Fatturazione"));
    co_await std::move(showing);
    co_return *saved;
}
