// The window in which the Qt Quick and render tests show the holiday
// calendar card alone: the page's background, the card in a scrolling
// column as the settings page will hold it (at most 760 wide), and the
// snack-bar host of the application's messenger. QML warnings are collected
// while it lives.
#pragma once

#include "holidays_world.h"

#include "features/settings/presentation/cards/holidays/holiday_calendar_section_view_model.h"
#include "shared/widgets/scaffold_messenger.h"
#include "support/message_capture.h"
#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

inline const char *const kHolidaysWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    required property HolidayCalendarSectionViewModel viewModel
    visible: true
    color: AppTheme.pageBackground

    Flickable {
        objectName: "page"
        anchors.fill: parent
        contentHeight: card.height + 32
        boundsBehavior: Flickable.StopAtBounds
        HolidayCalendarSection {
            id: card
            x: (parent.width - width) / 2
            y: 16
            width: Math.min(window.width - 32, 760)
            viewModel: window.viewModel
        }
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

struct HolidaysView {
    MessageCapture messages;
    ScaffoldMessenger messenger;
    QStringList snackBars;
    std::unique_ptr<HolidayCalendarSectionViewModel> viewModel;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;

    HolidaysView(HolidaysWorld &world, QSize size)
        : viewModel(std::make_unique<HolidayCalendarSectionViewModel>(*world.container, world.localizer))
    {
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get())},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kHolidaysWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~HolidaysView()
    {
        engine.reset();
        viewModel.reset();
        appScaffoldMessengerKey().attach(nullptr);
    }

    QString snackBarText() const
    {
        QQuickItem *host = render_support::findItem(window, QStringLiteral("snackBarHost"));
        return host ? host->property("currentText").toString() : QString();
    }
    // Scrolls the page so that the item shows.
    void scrollTo(QQuickItem *item)
    {
        render_support::scrollIntoView(render_support::findItem(window, QStringLiteral("page")), item);
    }
};
