// Puts its content at the top centre, no wider than the maximum width (most
// office pages 1400, some 900 or 720), as tall as itself.
import QtQuick

Item {
    id: root

    property real maximumWidth: 1400
    default property alias content: holder.data
    readonly property alias contentItem: holder

    Item {
        id: holder
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, root.maximumWidth)
    }
}
