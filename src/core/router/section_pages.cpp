/*
 * Keeps the QML engine from deleting a view model handed to it.
 */
#include "core/router/section_pages.h"

#include <QObject>
#include <QQmlEngine>

QObject *sectionPageViewModel(QObject *viewModel)
{
    if (viewModel) {
        QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    }
    return viewModel;
}
