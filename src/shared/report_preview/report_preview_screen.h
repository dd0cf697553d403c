// Opening the report preview page (ReportPreviewScreen) over the window of a
// calling view: the view model is made from the opener's rows, its snack
// bars go to the application's messenger (appScaffoldMessengerKey), and the
// page goes when it is closed (or the calling view goes). `context` is an
// item of a view whose QML engine can import Vantoro.ReportPreview.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QQuickItem;

// Completes when the page has closed.
QCoro::Task<> showReportPreviewScreen(QQuickItem *context, ProviderContainer &ref, Localizer &localizer,
                                      Intervention intervention, QList<InterventionActivity> activities,
                                      Client client, QString companyName);
