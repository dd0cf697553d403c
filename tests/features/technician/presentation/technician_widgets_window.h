// The window in which the technician's views are driven and rendered: both
// app bars (without and with two actions of the screen), the product search
// field and the two signature pads of intervention 42, on a scrolling page
// that stops scrolling while a stroke is drawn.
#pragma once

#include "technician_widgets_fixture.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kTechnicianWidgetsWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Technician

ApplicationWindow {
    id: window
    required property var texts
    required property SignaturePadModel technicianPad
    required property SignaturePadModel clientPad
    required property RouterController controller
    required property var stockItems
    required property var targets
    property int strokeStarts: 0
    property int strokeEnds: 0
    property string chosenCode: ""
    property int actionClicks: 0
    visible: true
    color: AppTheme.pageBackground

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            width: page.width
            spacing: 16

            TechnicianAppBar {
                objectName: "barPlain"
                Layout.fillWidth: true
                controller: window.controller
                title: window.texts.interventionReportTitle
            }
            TechnicianAppBar {
                objectName: "barActions"
                Layout.fillWidth: true
                controller: window.controller
                title: window.texts.sectionToday
                actions: [
                    ToolButton {
                        objectName: "actionRefresh"
                        contentItem: AppIcon { name: "refresh"; size: 22; color: "white" }
                        onClicked: window.actionClicks++
                    },
                    ToolButton {
                        objectName: "actionCalendar"
                        contentItem: AppIcon { name: "calendar_month"; size: 22; color: "white" }
                    }
                ]
            }
            ProductSearchField {
                objectName: "productField"
                Layout.fillWidth: true
                Layout.maximumWidth: 720
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                texts: window.texts
                items: window.stockItems
                targets: window.targets
                activity: "derattizzazione"
                selectedArticleCode: "ESC"
                initialText: ""
                onSelected: code => window.chosenCode = code
            }
            SignaturePad {
                objectName: "technicianSignature"
                Layout.fillWidth: true
                Layout.maximumWidth: 720
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                model: window.technicianPad
                texts: window.texts
                title: window.texts.interventionTechnicianSignature
                isRequired: true
                onStrokeStarted: { window.strokeStarts++; page.interactive = false; }
                onStrokeEnded: { window.strokeEnds++; page.interactive = true; }
            }
            SignaturePad {
                objectName: "clientSignature"
                Layout.fillWidth: true
                Layout.maximumWidth: 720
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                model: window.clientPad
                texts: window.texts
                title: window.texts.interventionClientSignature
                isRequired: false
            }
        }
    }
}
)";

// The stock of the search field: a bait targeted at rodent control, a
// product targeted at another activity and two without a target.
inline QVariantList sampleStockItems()
{
    // Builds one stock entry as a map, which QML sees as an object with these four keys. The
    // search field reads entries by key name, so a misspelt key would raise no compile error.
    const auto item = [](const char *code, const char *name, double quantity, const char *unit) {
        return QVariantMap{{QStringLiteral("articleCode"), QString::fromUtf8(code)},
                           {QStringLiteral("articleName"), QString::fromUtf8(name)},
                           {QStringLiteral("quantityOnHand"), quantity},
                           {QStringLiteral("unit"), QString::fromUtf8(unit)}};
    };
    // The order and the names are part of the tests. ZRT stands last here, so seeing it first in
    // the panel proves that the target ranks it. "rat" occurs only in "Esca pasta ratticida" and
    // "Zeta blocchi RAT", which is why typing it leaves two of the four entries; a new name
    // containing those letters would change that count.
    return {item("ALF", "Alfacipermetrina 10%", 12.6, "l"), item("ESC", "Esca pasta ratticida", 40, "kg"),
            item("LAR", "Larvicida granulare", 3.2, "kg"), item("ZRT", "Zeta blocchi RAT", 250, "g")};
}

// Maps an article code to the activity it is meant for. The window sets the field's activity to
// "derattizzazione", so ZRT is the only match and the only entry that should carry a star.
inline QVariantMap sampleTargets()
{
    // Having no target is covered in two forms: ALF is listed with a null value, while ESC has no
    // entry at all.
    return {{QStringLiteral("ZRT"), QStringLiteral("derattizzazione")},
            {QStringLiteral("LAR"), QStringLiteral("antilarvale")},
            {QStringLiteral("ALF"), QVariant()}};
}

// The window over a world, its pads and its localizer's texts.
struct TechnicianWidgetsView {
    // The view owns both pads and the engine gets only bare pointers, so they have to live until
    // the engine and its window are gone. Tests also use them directly, to draw without a mouse or
    // to set a stored signature.
    std::unique_ptr<SignaturePadModel> technicianPad;
    std::unique_ptr<SignaturePadModel> clientPad;
    // Owns the window that loadData() creates; resetting it destroys every QML item with it.
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Null when the QML could not be loaded, so tests assert it before doing anything else. It
    // must not be used once the engine has been reset.
    QQuickWindow *window = nullptr;

    // The flag given to newPad() sets the role, and with it the file a pad writes: true leads to
    // 42_technician.png and false to 42_client.png. Both pads share the world's storage service,
    // so their uploads land in the same queue.
    TechnicianWidgetsView(TechnicianWidgetsWorld &world, QSize size)
        : technicianPad(world.newPad(true)), clientPad(world.newPad(false)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        // Lets the engine find the imported QML modules among the resources linked into the
        // binary; it has to be set before the imports are resolved.
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Has to precede loadData(), because the window declares the first six as required
        // properties and is not created if one is unset. The texts are fetched here, so a test
        // picks its language on the world before it builds the view. The width drives the layout:
        // at 800 the 16-pixel margins leave 768 and the pads stop at their maximum of 720, while
        // at 360 they get 328.
        engine->setInitialProperties({
            {QStringLiteral("texts"), QVariant::fromValue(world.localizer.tr())},
            {QStringLiteral("technicianPad"), QVariant::fromValue(technicianPad.get())},
            {QStringLiteral("clientPad"), QVariant::fromValue(clientPad.get())},
            {QStringLiteral("controller"), QVariant::fromValue(world.router.get())},
            {QStringLiteral("stockItems"), sampleStockItems()},
            {QStringLiteral("targets"), sampleTargets()},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        // Returns once the text has been loaded or has failed, so the root object can be read
        // straight afterwards.
        engine->loadData(kTechnicianWidgetsWindow);
        if (!engine->rootObjects().isEmpty()) {
            // The cast gives null if the root is not a window, which the tests' check on window
            // catches as well.
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~TechnicianWidgetsView()
    {
        // The window goes before the models it shows.
        engine.reset();
    }
};
