// A small disc in the colour followed by the label.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Row {
    id: root

    property color color
    property string label

    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: 6
        color: root.color
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font: AppTheme.bodySmall
        color: AppTheme.onSurface
    }
}
