// Backs the billing profile dialog (BillingProfileDialog, opened by
// showBillingProfileDialog): the ten fields of a company's billing data,
// saved only when the invoice's customer checks find nothing, so a saved
// profile is always invoiceable.
#pragma once

#include "core/billing/company_billing_profile.h"
#include "features/billing/presentation/widgets/billing_form_model.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

class BillingProfileDialogModel : public BillingFormModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showBillingProfileDialog")

public:
    // Fields: name, vat, taxCode, address, postalCode, city, province,
    // country, sdi, pec.
    BillingProfileDialogModel(ProviderContainer &container, Localizer &localizer,
                              CompanyBillingProfile profile, QObject *parent = nullptr);

    // The saved profile, once saved.
    const std::optional<CompanyBillingProfile> &saved() const { return m_saved; }
    // The profile the fields hold: every text trimmed, none when empty; the
    // country upper-cased, "IT" when empty.
    CompanyBillingProfile _profile() const;

protected:
    QStringList problems() const override;
    QCoro::Task<void> store() override;
    void stored() override { m_saved = _profile(); }

private:
    QString m_companyCode;
    std::optional<CompanyBillingProfile> m_saved;
};

// Shows the dialog over `context`'s window: the saved profile, or none when
// it was cancelled.
QCoro::Task<std::optional<CompanyBillingProfile>> showBillingProfileDialog(QPointer<QQuickItem> context,
                                                                           ProviderContainer &container,
                                                                           Localizer &localizer,
                                                                           CompanyBillingProfile profile);
