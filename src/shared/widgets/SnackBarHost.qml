// Shows the snack bars that a ScaffoldMessenger asks for: one at a time, in
// the order asked, each for `duration` milliseconds (or the time it was asked
// with) at the bottom centre of
// the window, above a bottom navigation bar while one shows
// (ShellChrome.bottomBarInset). A dark bar with white text (up to five
// lines), at most 600 wide; a coloured snack bar takes its own background.
// The bar lives on the window's overlay, stacked above every popup, so a
// message raised while a modal dialog is open is readable above the dialog
// and its dimmer; it takes no input.
//
//   SnackBarHost {
//       anchors.fill: parent      // the window's area; takes no input itself
//       messenger: appMessenger
//   }
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property ScaffoldMessenger messenger
    property int duration: 4000
    // Space kept free below the bar (a bottom navigation bar, the system's inset).
    property real bottomMargin: 16
    // The text shown now; empty when no snack bar shows.
    readonly property string currentText: d.current
    readonly property color currentColor: d.currentColor
    readonly property int pendingCount: d.queue.length

    z: 1000

    function show(text, background, durationMs) {
        d.queue = d.queue.concat([{ text: text, color: background === undefined ? d.defaultColor : background,
                                    duration: durationMs === undefined ? root.duration : durationMs }]);
        if (d.current === "")
            d.next();
    }

    function hideCurrent() {
        if (d.current !== "")
            d.next();
    }

    QtObject {
        id: d
        property string current: ""
        readonly property color defaultColor: "#323232"
        property color currentColor: defaultColor
        property var queue: []
        // Where the bar stands in the overlay: above the bottom margin and
        // any bottom navigation bar, or just below the window's edge.
        readonly property real overlayHeight: layer.parent ? layer.parent.height : root.height
        readonly property real shownY: overlayHeight - bar.height - root.bottomMargin - ShellChrome.bottomBarInset
        readonly property real hiddenY: overlayHeight + 8

        function next() {
            timer.stop();
            if (queue.length === 0) {
                current = "";
                return;
            }
            current = queue[0].text;
            currentColor = queue[0].color;
            timer.interval = queue[0].duration;
            queue = queue.slice(1);
            timer.restart();
        }
    }

    Timer {
        id: timer
        onTriggered: d.next()
    }

    Connections {
        target: root.messenger
        function onSnackBarRequested(text) { root.show(text); }
        function onTimedSnackBarRequested(text, durationMs) { root.show(text, undefined, durationMs); }
        function onColoredSnackBarRequested(text, background) { root.show(text, background); }
        function onHideCurrentSnackBarRequested() { root.hideCurrent(); }
    }

    // On the window's overlay, above the dialogs, sheets and dimmers there
    // (their z stays below 1000). The bar takes no input: a tap goes to what
    // lies beneath, such as the buttons of an open dialog.
    Item {
        id: layer
        objectName: "snackBarLayer"
        parent: root.Overlay.overlay
        z: 1000
        // Disabled, so the overlay does not take a press over the bar as one
        // outside the open modal dialog: the dialog's buttons beneath it stay
        // usable while the message shows.
        enabled: false
        visible: d.current !== "" || yAnimation.running
        width: bar.width
        height: bar.height
        x: parent ? (parent.width - width) / 2 : 0
        y: d.current !== "" ? d.shownY : d.hiddenY
        Behavior on y { NumberAnimation { id: yAnimation; duration: 180; easing.type: Easing.OutCubic } }

        Rectangle {
            id: bar
            objectName: "snackBar"
            width: Math.min(root.width - 32, 600)
            height: Math.max(48, label.implicitHeight + 28)
            radius: 4
            color: d.currentColor

            Label {
                id: label
                objectName: "snackBarText"
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                text: d.current
                color: "white"
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
                maximumLineCount: 5
                elide: Text.ElideRight
            }
        }
    }
}
