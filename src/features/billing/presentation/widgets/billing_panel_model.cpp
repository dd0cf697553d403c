/*
 * Groups the waiting items by company code and joins them with the company rows to get a title for
 * each group. Both subscriptions replace their cached list and call rebuild(), which recomputes
 * the rows from scratch. invoice() looks the company up in the same cached list and passes it to
 * the dialog. When that ends, the items provider is invalidated, and the fresh list comes back
 * through the subscription.
 */
#include "features/billing/presentation/widgets/billing_panel_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/display_format.h"
#include "features/billing/presentation/dialogs/invoice_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "l10n/generated/app_localizations.h"

BillingPanelModel::BillingPanelModel(ProviderContainer &container, Localizer &localizer,
                                     const StreamProvider<QList<CompanyLicense>> &companies, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_companiesProvider(companies),
      m_groups(new KeyedListModel({QStringLiteral("code"), QStringLiteral("title"),
                                   QStringLiteral("subtitle"), QStringLiteral("canInvoice")},
                                  QStringLiteral("code"), this))
{
    m_itemsSubscription =
        m_container.listen(pendingBillingItemsProvider, [this](const AsyncValue<QList<BillingItem>> &items) {
            // A state without a value empties the list, which brings the count to zero and hides
            // the panel.
            m_items = items.hasValue() ? items.value() : QList<BillingItem>();
            rebuild();
        });
    m_companiesSubscription =
        m_container.listen(m_companiesProvider, [this](const AsyncValue<QList<CompanyLicense>> &rows) {
            m_companies = rows.hasValue() ? rows.value() : QList<CompanyLicense>();
            rebuild();
        });
    // The current values are read here as well, so the first rebuild() does not depend on a
    // listener having run.
    const AsyncValue<QList<BillingItem>> items = m_container.read(pendingBillingItemsProvider);
    m_items = items.hasValue() ? items.value() : QList<BillingItem>();
    const AsyncValue<QList<CompanyLicense>> rows = m_container.read(m_companiesProvider);
    m_companies = rows.hasValue() ? rows.value() : QList<CompanyLicense>();
    // The subtitles are stored in the rows as finished text, so a language change has to build the
    // rows again.
    connect(&m_localizer, &Localizer::languageChanged, this, &BillingPanelModel::rebuild);
    rebuild();
}

QString BillingPanelModel::headerText() const
{
    return m_localizer.catalogue().billingPanelToInvoice(m_itemCount);
}

void BillingPanelModel::rebuild()
{
    struct Group {
        QString code;
        int count = 0;
        Cents sum = 0;
    };
    QList<Group> groups;
    for (const BillingItem &item : m_items) {
        // Searching the groups in order keeps them in the order in which their first item appears.
        // Items A 10000, B 5000, A 2500 (in cents) give A with count 2 and sum 12500, then B with
        // count 1 and sum 5000.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&item](const Group &g) { return g.code == item.companyCode; });
        if (group == groups.end()) {
            groups.append(Group{item.companyCode});
            // Appending can move the list's storage and invalidates the iterator, so it is taken
            // again before the count and the sum are updated.
            group = groups.end() - 1;
        }
        ++group->count;
        group->sum += item.amount;
    }
    QList<QVariantMap> rows;
    for (const Group &group : groups) {
        const auto company =
            std::find_if(m_companies.cbegin(), m_companies.cend(),
                         [&group](const CompanyLicense &c) { return c.companyCode == group.code; });
        // Items whose company row is absent, for instance while the companies are still loading,
        // stay listed under their bare code. They cannot be invoiced, because the dialog needs the
        // whole row.
        const bool known = company != m_companies.cend();
        rows.append({{QStringLiteral("code"), group.code},
                     {QStringLiteral("title"), known ? company->companyName : group.code},
                     {QStringLiteral("subtitle"),
                      m_localizer.catalogue().billingPanelItems(
                          group.count, DisplayFormat::euro(m_localizer.localeName(), group.sum))},
                     {QStringLiteral("canInvoice"), known}});
    }
    // This counts items, not groups. It is set before changed() because shown and headerText are
    // read from it.
    m_itemCount = static_cast<int>(m_items.size());
    m_groups->setRows(rows);
    emit changed();
}

void BillingPanelModel::invoice(const QString &companyCode, QQuickItem *view)
{
    for (const CompanyLicense &company : m_companies) {
        if (company.companyCode == companyCode) {
            // The coroutine takes its own copy of the row, since m_companies can be replaced while
            // the dialog is open. A code that matches no row does nothing.
            UncaughtErrors::runDetached(_invoice(this, company, view));
            return;
        }
    }
}

QCoro::Task<> BillingPanelModel::_invoice(QPointer<BillingPanelModel> self, CompanyLicense company,
                                          QPointer<QQuickItem> view)
{
    ProviderContainer &container = self->m_container;
    QCoro::Task<std::optional<bool>> showing =
        showInvoiceDialog(view, container, self->m_localizer, std::move(company));
    co_await std::move(showing);
    // The dialog's result is not looked at, so the items are read again even after a cancel. If
    // the panel is gone, the refresh is skipped.
    if (self) {
        container.invalidate(pendingBillingItemsProvider);
    }
}
