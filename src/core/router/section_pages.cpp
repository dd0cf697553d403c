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

void handOverSectionViewModel(QObject *viewModel, QObject *page)
{
    if (!viewModel) {
        return;
    }
    if (page) {
        viewModel->setParent(page);
    } else {
        viewModel->deleteLater();
    }
}
