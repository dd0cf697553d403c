// Opening the office's client dialogs from a view: each makes the dialog's
// view model, shows the dialog over the window of `context` (an item of the
// calling view, made by a QML engine that imports Vantoro.Office), passes
// the snack bars it asks for to the application's messenger
// (appScaffoldMessengerKey) and completes once the dialog has closed (or the
// calling view is gone). The dialog and its view model go when it closes.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QQuickItem;

// The client form: creates a client without `existing`, else edits it.
QCoro::Task<> showClientFormDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                   std::optional<Client> existing = std::nullopt);
// The article form: creates an article without `existing`, else edits it.
QCoro::Task<> showArticleFormDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                    std::optional<ArticleCatalogItem> existing = std::nullopt);
// The contract stations of `client`.
QCoro::Task<> showContractStationsDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                         Client client);
// The client import wizard (a page over the whole window), from choosing
// the file to the summary; completes when it is closed.
QCoro::Task<> showClientImportWizard(QQuickItem *context, ProviderContainer &ref, Localizer &localizer);
// The report preview of a completed intervention (the row as passed in, its
// activities, stations and discharges followed while open); completes when
// it is closed.
QCoro::Task<> showReportPreviewDialog(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                      Intervention intervention);

// Shows the office dialog of the QML type (a Vantoro.Office type with the
// properties viewModel and texts, open() and closed()) over `context`'s
// window; the view model becomes the dialog's; completes once it closed.
QCoro::Task<> runOfficeDialog(QPointer<QQuickItem> context, QString type, QObject *viewModel, Localizer &localizer);
