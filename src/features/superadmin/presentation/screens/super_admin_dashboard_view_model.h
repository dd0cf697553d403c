// Backs the operator's companies registry (SuperAdminDashboardScreen): the
// state of companyLicensesProvider (loading, error, empty, list), one tile
// row per company in the provider's order (the device's own sample company
// left out), the billing panel above the list,
// and the tile's and the screen's actions: the create, edit and delete
// dialogs (CompanyFormDialog, CompanyDeleteDialog) and the company's invoice
// dialog.
//
// The billing panel and the invoice dialog are another feature's views: the
// program hands them in (SuperAdminBilling), so this screen names neither.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

struct SuperAdminBilling {
    // The model of the billing panel over the registry's companies, owned by
    // `parent`; none shows no panel.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> panel;
    // Opens the invoice dialog of the company over `view`'s window.
    std::function<void(ProviderContainer &, Localizer &, QQuickItem *view, CompanyLicense company)> invoices;
};

class SuperAdminDashboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // commonErrorWithDetail with the failure of the list.
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    // One row per company, keyed by id: id, name, codeLine.
    Q_PROPERTY(KeyedListModel *companies READ companies CONSTANT)
    // The BillingPanelModel, or null.
    Q_PROPERTY(QObject *billingPanel READ billingPanel CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    SuperAdminDashboardViewModel(ProviderContainer &container, Localizer &localizer,
                                 SuperAdminBilling billing, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString listState() const;
    QString errorText() const;
    KeyedListModel *companies() const { return m_companies; }
    QObject *billingPanel() const { return m_billingPanel; }

    // The screen's actions, each over `view`'s window; an id no longer
    // listed does nothing.
    Q_INVOKABLE void showCreateDialog(QQuickItem *view);
    Q_INVOKABLE void showEditDetailsDialog(qint64 id, QQuickItem *view);
    Q_INVOKABLE void confirmRevokeAndDelete(qint64 id, QQuickItem *view);
    Q_INVOKABLE void showInvoices(qint64 id, QQuickItem *view);

signals:
    void textsChanged();
    void listChanged();

private:
    // The companies listed: every row but the device's own sample company.
    QList<CompanyLicense> registered() const;
    std::optional<CompanyLicense> companyOf(qint64 id) const;
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    SuperAdminBilling m_billing;
    ProviderProperty *m_list;
    KeyedListModel *m_companies;
    QObject *m_billingPanel = nullptr;
};
