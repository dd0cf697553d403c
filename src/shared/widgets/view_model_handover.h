// The hand-over of a view model to the QML item made with it, for pages
// that make an item's view model before the item (a shell's sections, a
// settings page's cards): the item owns it from then on, so the two go
// together; when no item could be made, the view model goes at once.
#pragma once

#include <QObject>

inline void handOverViewModel(QObject *viewModel, QObject *item)
{
    if (!viewModel) {
        return;
    }
    if (item) {
        viewModel->setParent(item);
    } else {
        viewModel->deleteLater();
    }
}
