// The window in which the intervention screen is driven and rendered: the
// screen over a world's view model and a router controller, and helpers to
// bring an item of the scrolling list into view.
#pragma once

#include "intervention_screen_world.h"

#include "core/router/router_controller.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kInterventionScreenWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Router
import Vantoro.Technician

ApplicationWindow {
    id: window
    required property InterventionScreenViewModel viewModel
    required property RouterController controller
    visible: true

    InterventionScreen {
        objectName: "interventionScreen"
        anchors.fill: parent
        viewModel: window.viewModel
        controller: window.controller
    }
}
)";

struct InterventionScreenView {
    std::unique_ptr<RouterController> router;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    InterventionScreenView(intervention_screen_testing::InterventionScreenWorld &world, QSize size)
        : router(std::make_unique<RouterController>(*world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(world.screen.get())},
            {QStringLiteral("controller"), QVariant::fromValue(router.get())},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kInterventionScreenWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~InterventionScreenView()
    {
        // The window goes before the view model it shows.
        engine.reset();
        router.reset();
    }

    QQuickItem *list() const { return render_support::findItem(window, QStringLiteral("interventionList")); }

    // Scrolls the list so that the item's top stands `margin` below the list's top
    // (as far as the list scrolls).
    void scrollTo(QQuickItem *item, qreal margin = 40) const
    {
        QQuickItem *flick = list();
        if (!item || !flick) {
            return;
        }
        // The list's height follows its layout: let it settle first.
        EXPECT_TRUE(waitUntilSettled(window));
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y() - margin;
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(y, 0, maxY));
        EXPECT_TRUE(waitUntilSettled(window));
    }
    // Scrolls to the item of that name and gives it back.
    QQuickItem *show(const QString &objectName) const
    {
        QQuickItem *found = render_support::item(window, objectName);
        scrollTo(found);
        return found;
    }
};
