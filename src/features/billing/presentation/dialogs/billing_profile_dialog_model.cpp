/*
 * Turns a company's billing profile into the text fields of an edit form and back again, and opens
 * that form. The profile is flattened into named texts for the form base class, and both the
 * problem check and the save rebuild a profile from the fields as they stand. The field names are
 * the link between the two directions, so a name changed in one must be changed in the other. The
 * company code travels outside the fields. The caller of the dialog gets what the model reports as
 * saved.
 */
#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"

#include "core/billing/invoice_problem.h"
#include "features/billing/presentation/providers/billing_providers.h"

#include <memory>

namespace {

QVariantMap fieldsOf(const CompanyBillingProfile &profile)
{
    // The form works on plain text, so an absent value becomes an empty field. The country is
    // passed as it is because the profile holds it as a plain string.
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    return {{QStringLiteral("name"), text(profile.legalName)},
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

} // namespace

// The company code is kept beside the fields, so the form cannot change which company the profile
// belongs to.
BillingProfileDialogModel::BillingProfileDialogModel(ProviderContainer &container, Localizer &localizer,
                                                     CompanyBillingProfile profile, QObject *parent)
    : BillingFormModel(container, localizer, fieldsOf(profile), parent), m_companyCode(profile.companyCode)
{
}

CompanyBillingProfile BillingProfileDialogModel::_profile() const
{
    CompanyBillingProfile profile;
    profile.companyCode = m_companyCode;
    profile.legalName = fieldValue("name");
    profile.vatNumber = fieldValue("vat");
    profile.taxCode = fieldValue("taxCode");
    profile.address = fieldValue("address");
    profile.postalCode = fieldValue("postalCode");
    profile.city = fieldValue("city");
    profile.province = fieldValue("province");
    // The country is the one field with a fallback: no value gives "IT", and "de" is stored as
    // "DE".
    profile.country = fieldValue("country").value_or(QStringLiteral("IT")).toUpper();
    profile.sdiCode = fieldValue("sdi");
    profile.pec = fieldValue("pec");
    return profile;
}

QStringList BillingProfileDialogModel::problems() const
{
    QStringList lines;
    // Checks a profile rebuilt from the current fields, not the one the dialog opened with, so the
    // lines follow the user's edits.
    for (const InvoiceProblem problem : customerProblems(_profile())) {
        lines << invoiceProblemText(texts(), problem);
    }
    return lines;
}

QCoro::Task<void> BillingProfileDialogModel::store()
{
    // Read at each save, so a rebuilt service is picked up; the local pointer keeps it alive until
    // the save ends. A failed save is not caught here and passes to whoever awaits store().
    const std::shared_ptr<BillingService> service = m_container.read(billingServiceProvider);
    const CompanyBillingProfile profile = _profile();
    QCoro::Task<void> saving = service->saveProfile(profile);
    co_await std::move(saving);
}

QCoro::Task<std::optional<CompanyBillingProfile>> showBillingProfileDialog(QPointer<QQuickItem> context,
                                                                           ProviderContainer &container,
                                                                           Localizer &localizer,
                                                                           CompanyBillingProfile profile)
{
    // This is a plain function that returns the form's task, so the model is made at once. It has
    // no parent, and the lambda holds it as a bare pointer, so it must stay alive until the result
    // has been read.
    auto *model = new BillingProfileDialogModel(container, localizer, std::move(profile));
    return showBillingForm<CompanyBillingProfile>(std::move(context), QStringLiteral("BillingProfileDialog"),
                                                  model, localizer, [model] { return model->saved(); });
}
