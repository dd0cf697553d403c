// What a helper without a view of its own needs of the screen that called
// it: whether that screen is still shown, its texts, and its snack bars.
#pragma once

#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

struct ViewContext {
    // The screen's view model; the screen counts as shown while it exists.
    QPointer<QObject> view;
    QPointer<Localizer> localizer;
    // Shows a snack bar on the screen's host.
    std::function<void(const QString &text)> showSnackBar;

    bool mounted() const { return !view.isNull() && !localizer.isNull(); }
    // Shows the text when the screen is still shown; nothing otherwise.
    void showSnackBarIfMounted(const QString &text) const
    {
        if (mounted() && showSnackBar) {
            showSnackBar(text);
        }
    }
};
