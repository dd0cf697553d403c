// Backs the billing profile card of the office settings (BillingProfileCard):
// whether the company's billing profile is complete for the operator's
// invoices, and its editing in the billing profile dialog; a company without
// a profile starts from its branding and registry name.
#pragma once

#include "core/billing/company_billing_profile.h"
#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class BillingProfileCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The profile exists and passes the customer checks.
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    // Empty while loading.
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)

public:
    BillingProfileCardModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    bool loading() const { return m_state == State::loading; }
    bool complete() const;
    QString statusText() const;
    bool canEdit() const { return m_state == State::loaded; }

    // The first profile of a company without one: the branding's display
    // name (else the registry name), VAT number and address, country "IT".
    static CompanyBillingProfile firstProfile(const QString &companyCode,
                                              const std::optional<CompanyBrandingSetting> &branding,
                                              const std::optional<CompanyLicense> &license);

    // Opens the billing profile dialog over `view`'s window.
    Q_INVOKABLE void edit(QQuickItem *view);

signals:
    void changed();

private:
    enum class State { loading, failed, loaded };
    static QCoro::Task<> _edit(QPointer<BillingProfileCardModel> self, QPointer<QQuickItem> view);
    void follow();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_companyCode;
    State m_state = State::loading;
    std::optional<CompanyBillingProfile> m_profile;
    Subscription m_subscription;
};
