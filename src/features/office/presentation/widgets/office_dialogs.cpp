// The office's dialogs over the shared dialog runner.
#include "features/office/presentation/widgets/office_dialogs.h"

#include "features/office/presentation/widgets/article_form_view_model.h"
#include "features/office/presentation/widgets/client_form_view_model.h"
#include "features/office/presentation/widgets/client_import_wizard_view_model.h"
#include "features/office/presentation/widgets/contract_stations_view_model.h"
#include "features/office/presentation/widgets/report_preview_view_model.h"
#include "features/office/presentation/widgets/signature_image_provider.h"
#include "shared/widgets/module_dialogs.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// The one place that names the QML module and the last argument for all office dialogs; callers
// choose the type and the view model. The context is held as a QPointer, so it reads null if the
// item is destroyed while the dialog is open.
QCoro::Task<> runOfficeDialog(QPointer<QQuickItem> context, QString type, QObject *viewModel, Localizer &localizer)
{
    return runModuleDialog(std::move(context), QStringLiteral("Vantoro.Office"), std::move(type), viewModel, localizer,
                           QStringLiteral("Ufficio"));
}

// This and the functions below are plain functions that return the runner's task, not coroutines.
// Their view model is therefore built during the call itself, and by-value arguments are moved
// into it before the caller awaits anything. The container and localizer are passed by reference
// and are not kept alive here.
QCoro::Task<> showClientFormDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                   std::optional<Client> existing)
{
    // An empty `existing` is handed on as it is; the view model receives the optional itself.
    auto *viewModel = new ClientFormViewModel(ref, localizer, std::move(existing));
    return runOfficeDialog(context, QStringLiteral("ClientFormDialog"), viewModel, localizer);
}

QCoro::Task<> showArticleFormDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                    std::optional<ArticleCatalogItem> existing)
{
    auto *viewModel = new ArticleFormViewModel(ref, localizer, std::move(existing));
    return runOfficeDialog(context, QStringLiteral("ArticleFormDialog"), viewModel, localizer);
}

QCoro::Task<> showContractStationsDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                         Client client)
{
    auto *viewModel = new ContractStationsViewModel(ref, localizer, std::move(client));
    return runOfficeDialog(context, QStringLiteral("ContractStationsDialog"), viewModel, localizer);
}

QCoro::Task<> showClientImportWizard(QQuickItem *context, ProviderContainer &ref, Localizer &localizer)
{
    return runOfficeDialog(context, QStringLiteral("ClientImportWizard"), new ClientImportWizardViewModel(ref, localizer),
                     localizer);
}

QCoro::Task<> showReportPreviewDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                      Intervention intervention)
{
    // The provider is installed before the dialog is started, so the engine has it when the
    // dialog's QML is loaded. A null context, or an item without an engine, skips this step only;
    // the dialog is still requested.
    if (QQmlEngine *engine = context ? qmlEngine(context) : nullptr) {
        SignatureImageProvider::installOn(*engine);
    }
    return runOfficeDialog(context, QStringLiteral("ReportPreviewDialog"),
                     new ReportPreviewViewModel(ref, localizer, std::move(intervention)), localizer);
}

