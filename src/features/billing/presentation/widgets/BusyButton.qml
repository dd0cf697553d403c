// A filled navy button that shows a small spinner in place of its text
// while busy, and is disabled then.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme

Button {
    id: root

    property bool busy: false

    highlighted: true
    enabled: !busy
    Material.accent: AppTheme.navy
    Material.background: AppTheme.navy
    Material.foreground: "white"

    BusyIndicator {
        objectName: root.objectName + "Spinner"
        anchors.centerIn: parent
        width: 22
        height: 22
        running: root.busy
        visible: root.busy
        Material.accent: AppTheme.navy
    }
    Component.onCompleted: contentItem.opacity = Qt.binding(() => root.busy ? 0 : 1)
}
