// The window: the splash while the program is prepared, then the routed
// application beneath the splash, which fades out over 450 ms once its scene
// is complete (letting input through meanwhile) and is then removed.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.App
import Vantoro.Splash
import Vantoro.Widgets

ApplicationWindow {
    id: root

    required property AppBootstrap bootstrap

    width: 1100
    height: 720
    visible: true
    title: "Vantoro"
    Material.theme: Material.Light

    Loader {
        id: application

        objectName: "vantoroApp"
        anchors.fill: parent
        active: root.bootstrap.ready
        // Made over several frames, so that the splash answers a click or a
        // key while the application is built beneath it.
        asynchronous: true
        focus: root.bootstrap.fading
        sourceComponent: VantoroAppView {
            app: root.bootstrap.app
            asynchronousPages: !root.bootstrap.fading
        }
    }

    // The snack bars the application's messenger asks for, on the window's
    // overlay above any open dialog.
    SnackBarHost {
        anchors.fill: parent
        z: 1
        messenger: root.bootstrap.app ? root.bootstrap.app.messenger : null
    }

    Loader {
        id: splash

        objectName: "splash"
        anchors.fill: parent
        z: 2
        active: !root.bootstrap.removed
        focus: !root.bootstrap.fading
        // Input passes to the application beneath while the splash fades.
        enabled: !root.bootstrap.fading
        opacity: 1

        sourceComponent: SplashScreen {
            tr: root.bootstrap.tr
            ready: root.bootstrap.ready
            instant: root.bootstrap.skipSplash
            reducedMotion: root.bootstrap.reducedMotion
            onFinished: root.bootstrap.splashFinished()
        }

        NumberAnimation {
            target: splash
            property: "opacity"
            running: root.bootstrap.fading
            to: 0
            duration: 450
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            onFinished: root.bootstrap.fadeEnded()
        }
    }
}
