// Backs the billing panel of the operator's companies screen (BillingPanel):
// the companies with items waiting to be invoiced, in the order of each
// company's newest item, with the count and the sum of their items, and the
// invoice dialog of each. Nothing shows without waiting items; an
// unreachable backend counts as none.
#pragma once

#include "core/billing/billing_item.h"
#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/providers.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class BillingPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's companies screen")

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // billingPanelToInvoice with the count of all waiting items.
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    // {code, title, subtitle, canInvoice}.
    Q_PROPERTY(KeyedListModel *groups READ groups CONSTANT)

public:
    // `companies`: every company row of the registry (the operator's list).
    // The container, the localizer and the provider must outlive the model.
    BillingPanelModel(ProviderContainer &container, Localizer &localizer,
                      const StreamProvider<QList<CompanyLicense>> &companies, QObject *parent = nullptr);

    bool shown() const { return m_itemCount > 0; }
    QString headerText() const;
    KeyedListModel *groups() const { return m_groups; }

    // Opens the company's invoice dialog over `view`'s window, then reads
    // the waiting items again.
    Q_INVOKABLE void invoice(const QString &companyCode, QQuickItem *view);

signals:
    void changed();

private:
    static QCoro::Task<> _invoice(QPointer<BillingPanelModel> self, CompanyLicense company,
                                  QPointer<QQuickItem> view);
    void rebuild();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    const StreamProvider<QList<CompanyLicense>> &m_companiesProvider;
    QList<BillingItem> m_items;
    QList<CompanyLicense> m_companies;
    int m_itemCount = 0;
    KeyedListModel *m_groups;
    Subscription m_itemsSubscription;
    Subscription m_companiesSubscription;
};
