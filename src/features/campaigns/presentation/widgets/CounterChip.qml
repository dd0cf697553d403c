// A counter of the larvicide header: a translucent rounded box with a border
// in the colour, the label in white at the left (cut with an ellipsis) and
// the count in the colour, large and bold, at the right.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

Rectangle {
    id: root

    property string label
    property int count
    property color accent

    implicitHeight: row.implicitHeight + 20
    radius: 14
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.18)
    border.color: accent
    border.width: 1.2

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Label {
            objectName: "counterLabel"
            Layout.fillWidth: true
            text: root.label
            color: "white"
            font: AppTheme.labelLarge
            elide: Text.ElideRight
        }
        Label {
            objectName: "counterValue"
            text: root.count
            color: root.accent
            font.pixelSize: 26
            font.bold: true
        }
    }
}
