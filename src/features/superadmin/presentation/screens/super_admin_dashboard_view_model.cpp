/*
 * Turns the live company list into what the registry screen shows. A change of the list and a
 * change of language both lead to refresh(), which rebuilds the tile rows and then emits
 * listChanged, the notify signal of listState and errorText. The actions on a tile take a company
 * id, look it up in the current list and hand the company found to a dialog. The rows and that
 * lookup share registered(), so they agree on which companies exist.
 */
#include "features/superadmin/presentation/screens/super_admin_dashboard_view_model.h"

#include "core/database/seed/seed_data.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "features/superadmin/presentation/widgets/company_dialog_models.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/module_dialogs.h"

#include <QPointer>

namespace {

// Fills in the arguments this screen's dialogs have in common; callers choose only the dialog type
// and its model.
QCoro::Task<> runSuperAdminDialog(QQuickItem *view, QString type, QObject *viewModel, Localizer &localizer)
{
    return runModuleDialog(view, QStringLiteral("Vantoro.SuperAdmin"), std::move(type), viewModel, localizer,
                           QStringLiteral("SuperAdmin"));
}

} // namespace

SuperAdminDashboardViewModel::SuperAdminDashboardViewModel(ProviderContainer &container, Localizer &localizer,
                                                           SuperAdminBilling billing, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_billing(std::move(billing)),
      m_list(new ProviderProperty(container, companyLicensesProvider, this, DefaultToVariant{},
                                  localizedErrorText(localizer))),
      m_companies(
          new KeyedListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("codeLine")},
                             QStringLiteral("id"), this))
{
    // An empty std::function throws when called, so it is tested first. The panel is set only
    // here, which the CONSTANT property relies on.
    if (m_billing.panel) {
        m_billingPanel = m_billing.panel(container, localizer, this);
    }
    connect(m_list, &ProviderProperty::changed, this, &SuperAdminDashboardViewModel::refresh);
    // The rows hold translated text in codeLine, so a new language needs them rebuilt as well as
    // the screen's own texts.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // The first fill, so the rows do not depend on a later change signal if the list already has
    // its value.
    refresh();
}

QList<CompanyLicense> SuperAdminDashboardViewModel::registered() const
{
    // A list without a value counts as empty here; listState() is what tells loading and failure
    // from a registry without companies.
    QList<CompanyLicense> rows = rowsOf<CompanyLicense>(m_list).value_or(QList<CompanyLicense>{});
    // Every device holds a sample company of its own under the reserved
    // code; it is no company of the registry.
    rows.removeIf(
        [](const CompanyLicense &row) { return row.companyCode == QLatin1String(seed::kDemoCompanyCode); });
    return rows;
}

QString SuperAdminDashboardViewModel::listState() const
{
    // An error wins over a value. Emptiness is judged by the filtered rows: a table that holds
    // just the sample company gives "empty", not "list".
    if (m_list->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_list->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_companies->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

QString SuperAdminDashboardViewModel::errorText() const
{
    return m_list->hasError() ? m_list->error() : QString();
}

void SuperAdminDashboardViewModel::refresh()
{
    QList<QVariantMap> rows;
    for (const CompanyLicense &company : registered()) {
        rows.append(
            {{QStringLiteral("id"), company.id},
             {QStringLiteral("name"), company.companyName},
             {QStringLiteral("codeLine"), m_localizer.catalogue().companyTileCode(company.companyCode)}});
    }
    // The rows go in before the signal, because listState() counts them and a listener reading it
    // at once must find the new count.
    m_companies->setRows(rows);
    emit listChanged();
}

std::optional<CompanyLicense> SuperAdminDashboardViewModel::companyOf(qint64 id) const
{
    // Searches the filtered list, so the sample company's id finds nothing and opens no dialog.
    for (const CompanyLicense &company : registered()) {
        if (company.id == id) {
            return company;
        }
    }
    return std::nullopt;
}

void SuperAdminDashboardViewModel::showCreateDialog(QQuickItem *view)
{
    UncaughtErrors::runDetached(runSuperAdminDialog(view, QStringLiteral("CompanyFormDialog"),
                                                    new CompanyFormModel(m_container, m_localizer),
                                                    m_localizer));
}

void SuperAdminDashboardViewModel::showEditDetailsDialog(qint64 id, QQuickItem *view)
{
    // The same dialog type serves creating and editing; the company passed to the model makes the
    // difference.
    if (std::optional<CompanyLicense> company = companyOf(id)) {
        UncaughtErrors::runDetached(runSuperAdminDialog(
            view, QStringLiteral("CompanyFormDialog"),
            new CompanyFormModel(m_container, m_localizer, std::move(company)), m_localizer));
    }
}

void SuperAdminDashboardViewModel::confirmRevokeAndDelete(qint64 id, QQuickItem *view)
{
    if (std::optional<CompanyLicense> company = companyOf(id)) {
        UncaughtErrors::runDetached(runSuperAdminDialog(
            view, QStringLiteral("CompanyDeleteDialog"),
            new CompanyDeleteModel(m_container, m_localizer, std::move(*company)), m_localizer));
    }
}

void SuperAdminDashboardViewModel::showInvoices(qint64 id, QQuickItem *view)
{
    // Needs both a listed company and a callback; with either missing, nothing opens.
    if (std::optional<CompanyLicense> company = companyOf(id); company && m_billing.invoices) {
        m_billing.invoices(m_container, m_localizer, view, std::move(*company));
    }
}
