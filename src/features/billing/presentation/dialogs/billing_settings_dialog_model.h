// Backs the issuer settings dialog (BillingSettingsDialog, opened by
// showBillingSettingsDialog): the operator's legal data, IBAN, payment
// days, stamp-duty choice and numbering, with a preview of the next number
// that follows every keystroke. The next transmission progressive is the
// backend's: the dialog never changes it.
#pragma once

#include "core/billing/billing_settings.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class BillingSettingsDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showBillingSettingsDialog")

    // The field texts by name: name, vat, taxCode, address, postalCode,
    // city, province, iban, days, nextNumber, numberFormat.
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT)
    Q_PROPERTY(bool chargeStamp READ chargeStamp WRITE setChargeStamp NOTIFY changed)
    Q_PROPERTY(QString preview READ _preview NOTIFY changed)
    Q_PROPERTY(QStringList errors READ errors NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    BillingSettingsDialogModel(ProviderContainer &container, Localizer &localizer, BillingSettings settings,
                               QObject *parent = nullptr);

    QVariantMap fields() const { return m_fields; }
    bool chargeStamp() const { return m_chargeStamp; }
    void setChargeStamp(bool charge);
    QStringList errors() const { return m_errors; }
    bool saving() const { return m_saving; }
    const std::optional<BillingSettings> &saved() const { return m_saved; }

    // The preview line of the next number, or the number-format problem.
    QString _preview() const;
    // The record the fields hold, numbered in the current year.
    BillingSettings record() const;

    Q_INVOKABLE void setField(const QString &name, const QString &text);
    Q_INVOKABLE void save();
    Q_INVOKABLE void dialogClosed() { m_open = false; }

signals:
    void changed();
    void closeRequested();

private:
    static QCoro::Task<> _save(QPointer<BillingSettingsDialogModel> self);
    int currentYear() const;
    int nextNumberValue() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    BillingSettings m_given;
    QVariantMap m_fields;
    bool m_chargeStamp;
    QStringList m_errors;
    bool m_saving = false;
    bool m_open = true;
    std::optional<BillingSettings> m_saved;
};

// Shows the dialog over `context`'s window: the saved settings, or none when
// it was closed without saving.
QCoro::Task<std::optional<BillingSettings>> showBillingSettingsDialog(QPointer<QQuickItem> context,
                                                                      ProviderContainer &container,
                                                                      Localizer &localizer,
                                                                      BillingSettings settings);
