// The splash: the painted scene (ground, figure, fog) and over it the logo in
// its orange glow, the waiting bar and the skip hint. A tap anywhere, a key
// press or the accessibility action skips to the end. The host sets `ready`
// and gets `finished` once, when the scene is complete and ready is true.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Vantoro.Widgets
import Vantoro.Splash

FocusScope {
    id: root

    // The texts of the current language (LocalizedTexts).
    required property var tr
    property bool ready: false
    property bool instant: false
    property bool reducedMotion: false
    readonly property SplashController controller: clock

    signal finished()

    focus: true

    SplashController {
        id: clock
        ready: root.ready
        instant: root.instant
        reducedMotion: root.reducedMotion
        onFinished: root.finished()
    }

    Rectangle {
        anchors.fill: parent
        color: "#0A1128"
    }

    SplashSceneItem {
        anchors.fill: parent
        part: SplashSceneItem.Background
        time: clock.time
    }

    SplashSceneItem {
        // Follows the clock: the figure walks.
        readonly property rect bounds: clock.time >= 0 ? clock.figureBounds(root.width, root.height) : Qt.rect(0, 0, 0, 0)

        objectName: "splashFigure"
        x: bounds.x
        y: bounds.y
        width: bounds.width
        height: bounds.height
        sceneSize: Qt.size(root.width, root.height)
        part: SplashSceneItem.Figure
        time: clock.time
        opacity: clock.figureOpacity
        visible: clock.figureOpacity > 0
    }

    SplashSceneItem {
        anchors.fill: parent
        part: SplashSceneItem.Fog
        time: clock.time
    }

    Item {
        id: logoLayer

        readonly property real logoSize: clock.logoSize(root.width, root.height)

        objectName: "splashLogo"
        visible: clock.logoProgress > 0
        anchors.centerIn: parent
        width: glow.width
        height: glow.height
        opacity: clock.logoProgress
        scale: clock.logoScale

        // The glow: orange fading out from the centre to the rim of the square.
        Shape {
            id: glow

            readonly property real e: clock.logoProgress

            width: 2.8 * logoLayer.logoSize
            height: width

            ShapePath {
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: glow.width / 2
                    centerY: glow.height / 2
                    centerRadius: glow.width / 2
                    focalX: centerX
                    focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(1, 0x6B / 255, 0x35 / 255, 0.22 * glow.e) }
                    GradientStop { position: 0.45; color: Qt.rgba(1, 0x6B / 255, 0x35 / 255, 0.08 * glow.e) }
                    GradientStop { position: 1; color: Qt.rgba(1, 0x6B / 255, 0x35 / 255, 0) }
                }
                startX: 0
                startY: 0
                PathLine { x: glow.width; y: 0 }
                PathLine { x: glow.width; y: glow.height }
                PathLine { x: 0; y: glow.height }
                PathLine { x: 0; y: 0 }
            }
        }

        VantoroLogoWidget {
            anchors.centerIn: parent
            size: logoLayer.logoSize
            stacked: true
            textColor: "white"
        }
    }

    ProgressBar {
        objectName: "splashWaitingBar"
        visible: clock.waitingBarShown
        indeterminate: true
        width: 120
        height: 3
        x: (root.width - width) / 2
        y: (root.height - height) * (1 + 0.72) / 2
        Material.accent: "#FF6B35"
        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 3
            color: Qt.rgba(1, 1, 1, 0.12)
        }
    }

    Text {
        objectName: "splashSkipHint"
        visible: clock.skipHintShown
        text: root.tr.splashSkipDesktop
        color: Qt.rgba(1, 1, 1, 0.45)
        font.pixelSize: 12
        font.weight: Font.Normal
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        width: Math.min(implicitWidth, root.width - 32)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
    }

    // The splash takes all pointer input over its area.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: clock.skip()
    }

    Keys.onPressed: (event) => {
        // Only key-down events skip: a held key's repeats do nothing.
        if (!event.isAutoRepeat)
            clock.skip();
        event.accepted = true;
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.tr.splashSemantics
    Accessible.onPressAction: clock.skip()

    Component.onCompleted: {
        // The splash takes the keyboard focus as soon as it shows.
        root.forceActiveFocus();
        clock.start();
    }
}
