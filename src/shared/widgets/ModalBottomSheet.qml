// A modal sheet that rises from the bottom of the window: a white panel with
// rounded top corners and a small drag handle, as tall as its content (at
// most 90 % of the window, then it scrolls), kept above the system's bottom
// inset and the on-screen keyboard.
//
//   ModalBottomSheet {
//       id: sheet
//       dismissible: false     // no closing by a tap outside, Escape or a drag
//       Label { Layout.fillWidth: true; ... }
//       Button { Layout.alignment: Qt.AlignRight; ... }
//   }
//   ... sheet.open() / sheet.close()
//
// The content goes into a column layout as wide as the sheet (children place
// themselves with Layout properties); closed() follows every way of closing.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

Drawer {
    id: root

    // Whether a tap outside, Escape or dragging the sheet down closes it.
    property bool dismissible: true
    // The space the system keeps at the bottom (gesture bar); the sheet's
    // content stays above it.
    property real systemInset: 0
    default property alias content: body.data
    // Height of the on-screen keyboard over the window (window coordinates).
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    readonly property real maximumHeight: (parent ? parent.height : 0) * 0.9 - keyboardHeight

    parent: Overlay.overlay
    edge: Qt.BottomEdge
    // Never opened by a swipe from the window's edge, only by open().
    dragMargin: 0
    interactive: dismissible
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    width: parent ? parent.width : 0
    height: Math.min(maximumHeight, handle.space + body.implicitHeight + bottomPadding + 8)
    padding: 0
    bottomPadding: systemInset + keyboardHeight

    background: Rectangle {
        color: "white"
        radius: 20
        // Square bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 20
            color: "white"
        }
    }

    contentItem: Item {
        Rectangle {
            id: handle
            objectName: "sheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 36
            height: 4
            radius: 2
            color: "#C4C4C4"
            // The space above and below it.
            readonly property real space: 22
        }
        Flickable {
            id: scroller
            objectName: "sheetScroller"
            anchors.fill: parent
            anchors.topMargin: handle.space
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollIndicator.vertical: ScrollIndicator {}

            ColumnLayout {
                id: body
                width: scroller.width
                spacing: 0
            }
        }
    }
}
