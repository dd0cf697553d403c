// The window in which the operator's console is driven and rendered: the
// operator's shell of a world as the program mounts it (its sections from
// the program's table), with its router controller for sign-out and a
// snack-bar host over a messenger of its own. The tour is taken as offered
// already, so that no step covers the screens.
#pragma once

#include "superadmin_world.h"

#include "app/app_pages.h"
#include "core/router/router_controller.h"
#include "core/tour/tour_auto_start.h"
#include "features/superadmin/presentation/screens/super_admin_shell_view_model.h"
#include "features/superadmin/presentation/super_admin_sections.h"

#include "support/render_support.h"
#include "support/snack_bar_recorder.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SuperAdminPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kSuperAdminWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Router
import Vantoro.Widgets
import Vantoro.SuperAdmin

ApplicationWindow {
    id: window
    required property SuperAdminShellViewModel shellModel
    required property RouterController controller
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    SuperAdminShellScreen {
        anchors.fill: parent
        viewModel: window.shellModel
        controller: window.controller
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

struct SuperAdminView {
    SnackBarRecorder snackBars;
    std::unique_ptr<RouterController> router;
    std::unique_ptr<SuperAdminShellViewModel> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    SuperAdminView(SuperAdminWorld &world, QSize size,
                   SuperAdminScreenId start = SuperAdminScreenId::licenzeDitte)
        : router(std::make_unique<RouterController>(*world.container, world.localizer)),
          shell(std::make_unique<SuperAdminShellViewModel>(*world.container, world.localizer,
                                                           superAdminSectionMounts())),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        TourAutoStart::markStarted();
        world.container->notifier(superAdminShellTabIndexProvider)
            .setState(superAdminScreenIndexOf(start).value_or(0));
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("shellModel"), QVariant::fromValue(shell.get())},
            {QStringLiteral("controller"), QVariant::fromValue(router.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&snackBars.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kSuperAdminWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
        if (window && QTest::qWaitForWindowExposed(window)) {
            QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        }
    }
    ~SuperAdminView()
    {
        engine.reset();
        shell.reset();
        router.reset();
    }

    // The open dialog (a popup on the window's overlay) of that object name.
    QQuickItem *dialog(const QString &name) const
    {
        QQuickItem *overlay = window->property("overlay").value<QQuickItem *>();
        return overlay ? render_support::findItem(overlay, name) : nullptr;
    }
};
