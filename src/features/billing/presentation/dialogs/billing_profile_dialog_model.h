// Backs the billing profile dialog (BillingProfileDialog, opened by
// showBillingProfileDialog): the ten fields of a company's billing data,
// saved only when the invoice's customer checks find nothing, so a saved
// profile is always invoiceable.
#pragma once

#include "core/billing/company_billing_profile.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class BillingProfileDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showBillingProfileDialog")

    // The field texts by name: name, vat, taxCode, address, postalCode,
    // city, province, country, sdi, pec.
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT)
    Q_PROPERTY(QStringList errors READ errors NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    BillingProfileDialogModel(ProviderContainer &container, Localizer &localizer,
                              CompanyBillingProfile profile, QObject *parent = nullptr);

    QVariantMap fields() const { return m_fields; }
    QStringList errors() const { return m_errors; }
    bool saving() const { return m_saving; }
    // The saved profile, once saved.
    const std::optional<CompanyBillingProfile> &saved() const { return m_saved; }

    // The profile the fields hold: every text trimmed, none when empty; the
    // country upper-cased, "IT" when empty.
    CompanyBillingProfile _profile() const;

    Q_INVOKABLE void setField(const QString &name, const QString &text);
    Q_INVOKABLE void save();
    Q_INVOKABLE void dialogClosed() { m_open = false; }

signals:
    void changed();
    // Saved: the dialog is to close.
    void closeRequested();

private:
    static QCoro::Task<> _save(QPointer<BillingProfileDialogModel> self);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_companyCode;
    QVariantMap m_fields;
    QStringList m_errors;
    bool m_saving = false;
    bool m_open = true;
    std::optional<CompanyBillingProfile> m_saved;
};

// Shows the dialog over `context`'s window: the saved profile, or none when
// it was cancelled.
QCoro::Task<std::optional<CompanyBillingProfile>> showBillingProfileDialog(QPointer<QQuickItem> context,
                                                                           ProviderContainer &container,
                                                                           Localizer &localizer,
                                                                           CompanyBillingProfile profile);
