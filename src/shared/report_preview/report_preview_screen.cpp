// Makes the report preview's view model and shows its page.
#include "shared/report_preview/report_preview_screen.h"

#include "shared/report_preview/report_preview_screen_view_model.h"
#include "shared/widgets/module_dialogs.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QQuickItem>

// Not a coroutine itself: the view model is made, and starts watching its inputs, during the call,
// and the caller awaits the task of runModuleDialog. ref and localizer are kept by reference, so
// both must outlive the page.
QCoro::Task<> showReportPreviewScreen(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                      Intervention intervention, QList<InterventionActivity> activities,
                                      Client client, QString companyName)
{
    auto *viewModel =
        new ReportPreviewScreenViewModel(ref, localizer, std::move(intervention), std::move(activities),
                                         std::move(client), std::move(companyName));
    // The QPointer lets the dialog notice that the calling item was destroyed.
    return runModuleDialog(QPointer<QQuickItem>(context), QStringLiteral("Vantoro.ReportPreview"),
                           QStringLiteral("ReportPreviewScreen"), viewModel, localizer,
                           QStringLiteral("Cliente"));
}
