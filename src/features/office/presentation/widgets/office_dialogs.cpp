// Makes the dialog from its QML type, shows it and waits for its end.
#include "features/office/presentation/widgets/office_dialogs.h"

#include "core/cloud/async_completion.h"
#include "features/office/presentation/widgets/article_form_view_model.h"
#include "features/office/presentation/widgets/client_form_view_model.h"
#include "features/office/presentation/widgets/client_import_wizard_view_model.h"
#include "features/office/presentation/widgets/contract_stations_view_model.h"
#include "features/office/presentation/widgets/report_preview_view_model.h"
#include "features/office/presentation/widgets/signature_image_provider.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// Finishes the wait once the dialog has closed.
class DialogEnd : public QObject {
    Q_OBJECT

public:
    explicit DialogEnd(std::shared_ptr<AsyncCompletion> ended, QObject *parent)
        : QObject(parent), m_ended(std::move(ended))
    {
    }
    ~DialogEnd() override { finish(); }

public slots:
    void finish()
    {
        // From the event loop: the waiter may delete the dialog, which is
        // still emitting.
        QTimer::singleShot(0, [ended = m_ended] { ended->finish(); });
    }

private:
    std::shared_ptr<AsyncCompletion> m_ended;
};

// Makes the dialog of the QML type over `context`'s window, the view model
// becoming the dialog's child; none (after logging why) when it cannot be
// made.
QObject *makeDialog(QQuickItem *context, const QString &type, QObject *viewModel, Localizer &localizer)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine) {
        qWarning().noquote()
            << QStringLiteral("[Ufficio] finestra %1: la vista chiamante non ha un motore QML").arg(type);
        return nullptr;
    }
    QQmlComponent component(engine);
    component.setData(QStringLiteral("import Vantoro.Office\n%1 {}\n").arg(type).toUtf8(), QUrl());
    QObject *dialog =
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
                                               {QStringLiteral("texts"), QVariant::fromValue(localizer.tr())},
                                               {QStringLiteral("parent"), QVariant::fromValue(context)}},
                                              qmlContext(context));
    if (!dialog) {
        qWarning().noquote()
            << QStringLiteral("[Ufficio] finestra %1 non creata: %2").arg(type, component.errorString());
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // The view owns its dialog: a view that goes takes the dialog along.
    dialog->setParent(context);
    viewModel->setParent(dialog);
    return dialog;
}

} // namespace

QCoro::Task<> runOfficeDialog(QPointer<QQuickItem> context, QString type, QObject *viewModel, Localizer &localizer)
{
    QPointer<QObject> dialog = makeDialog(context, type, viewModel, localizer);
    if (!dialog) {
        delete viewModel;
        co_return;
    }
    const auto ended = std::make_shared<AsyncCompletion>();
    auto *end = new DialogEnd(ended, dialog);
    QObject::connect(dialog, SIGNAL(closed()), end, SLOT(finish()));
    QMetaObject::invokeMethod(dialog, "open");
    co_await ended->wait();
    if (dialog) {
        dialog->deleteLater();
    }
}

void showOfficeSnackBar(const QString &text)
{
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->showSnackBar(text);
    }
}

QCoro::Task<> showClientFormDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                   std::optional<Client> existing)
{
    auto *viewModel = new ClientFormViewModel(ref, localizer, std::move(existing));
    QObject::connect(viewModel, &ClientFormViewModel::snackBarRequested, viewModel, &showOfficeSnackBar);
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
    QObject::connect(viewModel, &ContractStationsViewModel::snackBarRequested, viewModel, &showOfficeSnackBar);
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
    if (QQmlEngine *engine = context ? qmlEngine(context) : nullptr) {
        SignatureImageProvider::installOn(*engine);
    }
    return runOfficeDialog(context, QStringLiteral("ReportPreviewDialog"),
                     new ReportPreviewViewModel(ref, localizer, std::move(intervention)), localizer);
}

#include "office_dialogs.moc"
