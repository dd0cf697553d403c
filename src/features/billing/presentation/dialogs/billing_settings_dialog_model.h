// Backs the issuer settings dialog (BillingSettingsDialog, opened by
// showBillingSettingsDialog): the operator's legal data, IBAN, payment
// days, stamp-duty choice and numbering, with a preview of the next number
// that follows every keystroke. The next transmission progressive is the
// backend's: the dialog never changes it.
#pragma once

#include "core/billing/billing_settings.h"
#include "features/billing/presentation/widgets/billing_form_model.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

class BillingSettingsDialogModel : public BillingFormModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showBillingSettingsDialog")

    Q_PROPERTY(bool chargeStamp READ chargeStamp WRITE setChargeStamp NOTIFY changed)
    Q_PROPERTY(QString preview READ _preview NOTIFY changed)

public:
    // Fields: name, vat, taxCode, address, postalCode, city, province, iban,
    // days, nextNumber, numberFormat.
    BillingSettingsDialogModel(ProviderContainer &container, Localizer &localizer, BillingSettings settings,
                               QObject *parent = nullptr);

    bool chargeStamp() const { return m_chargeStamp; }
    void setChargeStamp(bool charge);
    const std::optional<BillingSettings> &saved() const { return m_saved; }

    // The preview line of the next number, or the number-format problem.
    QString _preview() const;
    // The record the fields hold, numbered in the current year.
    BillingSettings record() const;

protected:
    QStringList problems() const override;
    QCoro::Task<void> store() override;
    void stored() override { m_saved = record(); }

private:
    int nextNumberValue() const;

    BillingSettings m_given;
    bool m_chargeStamp;
    std::optional<BillingSettings> m_saved;
};

// Shows the dialog over `context`'s window: the saved settings, or none when
// it was closed without saving.
QCoro::Task<std::optional<BillingSettings>> showBillingSettingsDialog(QPointer<QQuickItem> context,
                                                                      ProviderContainer &container,
                                                                      Localizer &localizer,
                                                                      BillingSettings settings);
