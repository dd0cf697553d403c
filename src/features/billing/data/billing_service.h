// The operator's invoicing in the company backend: the issuer settings, the
// companies' billing profiles, the items waiting to be invoiced, the issued
// invoices and the procedure that records an invoice. Nothing is kept
// locally; every read goes to the backend. Every operation fails only with
// SubscriptionError.
#pragma once

#include "core/billing/billing_item.h"
#include "core/billing/billing_settings.h"
#include "core/billing/company_billing_profile.h"
#include "core/billing/invoice_draft.h"
#include "core/billing/issued_invoice.h"
#include "core/billing/subscription_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class BackendClient;

class BillingService {
public:
    explicit BillingService(std::shared_ptr<BackendClient> client);

    // The defaults when the row is missing.
    QCoro::Task<BillingSettings> settings();
    QCoro::Task<void> saveSettings(BillingSettings settings);
    QCoro::Task<std::optional<CompanyBillingProfile>> profile(QString companyCode);
    QCoro::Task<void> saveProfile(CompanyBillingProfile profile);
    // Waiting items, newest first; of one company when a code is given.
    QCoro::Task<QList<BillingItem>> pendingItems(std::optional<QString> companyCode = std::nullopt);
    // A blank note is stored as null.
    QCoro::Task<void> dismissItem(QString itemId, QString note);
    // Records an issued invoice and the items it covers; "stale_progressive"
    // and "duplicate_number" are the refusals worth telling apart.
    QCoro::Task<void> issueInvoice(QString companyCode, InvoiceDraft invoice, QStringList itemIds,
                                   std::optional<int> sequence, QString xml);
    // The company's last 50 invoices, newest first.
    QCoro::Task<QList<IssuedInvoice>> invoices(QString companyCode);
    QCoro::Task<QString> invoiceXml(QString id);

private:
    // Runs one backend exchange: a refusal of the backend becomes its code,
    // anything else "offline" after the diagnostic line
    // "[Fatturazione] server non raggiungibile: <error>".
    template <typename T> QCoro::Task<T> _guard(std::function<QCoro::Task<T>()> body);

    std::shared_ptr<BackendClient> m_client;
};
