// Showing a dialog or full-window page of a feature's QML module over the
// window of a calling view: the dialog is made from its type (a type of
// `module` with the properties viewModel and texts, open() and closed()),
// takes the view model as its child, and goes when it closes or when the
// calling view goes.
#pragma once

#include "l10n/localizer.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class QQuickItem;

// Shows the dialog over `context`'s window and completes once it closed (or
// could not be made, which is logged under `logTag`; the view model is then
// deleted).
QCoro::Task<> runModuleDialog(QPointer<QQuickItem> context, QString module, QString type, QObject *viewModel,
                              Localizer &localizer, QString logTag);
