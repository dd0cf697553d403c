// A count of a review page: a rounded box tinted with the colour, the value
// large above the label, both in the colour.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Rectangle {
    id: root

    property string label
    property string value
    property color tint

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 2
        Label {
            objectName: "statCardValue"
            width: parent.width
            text: root.value
            color: root.tint
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            width: parent.width
            text: root.label
            color: root.tint
            font: AppTheme.labelLarge
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
