// The attendance screen hosted in a window as the technician home will host
// it, over the screen's view model in an AttendanceScreenWorld, with the
// window's snack-bar host on the world's messenger; and helpers to find the
// screen's popups (the sheet, the dialogs) and their items.
#pragma once

#include "features/technician/attendance_screen_world.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kAttendanceScreenWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

ApplicationWindow {
    id: window
    required property TechnicianAttendanceViewModel viewModel
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    TechnicianAttendanceScreen {
        objectName: "attendanceScreen"
        anchors.fill: parent
        viewModel: window.viewModel
    }

    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The window over the world's screen view model. The sheets it opens are
// closed by the view, not by the world.
struct AttendanceScreenView {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    AttendanceScreenView(attendance_screen_testing::AttendanceScreenWorld &world, QSize size)
        : engine(std::make_unique<QQmlApplicationEngine>())
    {
        world.closeSheetsOnConfirm = false;
        TechnicianAttendanceViewModel &screen = world.screen ? *world.screen : world.openScreen();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(&screen)},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.snacks.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kAttendanceScreenWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~AttendanceScreenView()
    {
        // The window goes before the view models it shows.
        engine.reset();
    }

    // A popup of the screen by object name (the sheet exists only while
    // open): among the window's objects, or, for one of a list's delegates,
    // by its item in the overlay.
    QObject *popup(const char *name) const
    {
        const QString objectName = QString::fromLatin1(name);
        if (QObject *found = window->findChild<QObject *>(objectName)) {
            return found;
        }
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay")) {
                continue;
            }
            for (QQuickItem *popupItem : layer->childItems()) {
                if (popupItem->parent() && popupItem->parent()->objectName() == objectName) {
                    return popupItem->parent();
                }
            }
        }
        return nullptr;
    }
    static bool isOpen(QObject *popup) { return popup && popup->property("opened").toBool(); }
    // The item that shows a popup (header, content and footer).
    static QQuickItem *popupItem(QObject *popup)
    {
        QQuickItem *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? content->parentItem() : nullptr;
    }
    QQuickItem *inPopup(const char *popupName, const char *itemName) const
    {
        return render_support::findItem(popupItem(popup(popupName)), QString::fromLatin1(itemName));
    }
    QString text(const char *itemName) const
    {
        QQuickItem *found = render_support::findItem(window, QString::fromLatin1(itemName));
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(itemName);
    }
};
