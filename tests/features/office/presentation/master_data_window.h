// The window in which the technicians and vehicles screens are driven and
// rendered: one of the two screens (`section`) over the page, and the
// snack-bar host of the application's messenger above it.
#pragma once

#include "master_data_world.h"

#include "features/office/presentation/screens/technicians_view_model.h"
#include "features/office/presentation/screens/vehicles_view_model.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kMasterDataWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property TechniciansViewModel technicians
    required property VehiclesViewModel vehicles
    required property ScaffoldMessenger messenger
    property string section: "technicians"
    visible: true
    color: AppTheme.pageBackground

    TechniciansScreen {
        objectName: "techniciansScreen"
        anchors.fill: parent
        visible: window.section === "technicians"
        viewModel: window.technicians
    }
    VehiclesScreen {
        objectName: "vehiclesScreen"
        anchors.fill: parent
        visible: window.section === "vehicles"
        viewModel: window.vehicles
    }
    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The window over a world, with the two screens' view models.
struct MasterDataView {
    std::unique_ptr<TechniciansViewModel> technicians;
    std::unique_ptr<VehiclesViewModel> vehicles;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    MasterDataView(MasterDataWorld &world, QSize size, const QString &section)
        : technicians(std::make_unique<TechniciansViewModel>(world.container, world.localizer)),
          vehicles(std::make_unique<VehiclesViewModel>(world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("technicians"), QVariant::fromValue(technicians.get())},
            {QStringLiteral("vehicles"), QVariant::fromValue(vehicles.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("section"), section},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kMasterDataWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~MasterDataView()
    {
        // The window goes before the view models it shows.
        engine.reset();
    }
};
