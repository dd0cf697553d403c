// A text field of the technician and vehicle forms: its label above it, an
// optional icon before the text and controls after it (`trailing`).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    property string label
    property string icon
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    // A line of help under the field (hidden when empty).
    property string helperText
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    property alias field: field
    default property alias trailing: trailingRow.data
    signal edited(string text)

    spacing: 2

    Label {
        Layout.fillWidth: true
        text: root.label
        font: AppTheme.labelMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    TextField {
        id: field
        Layout.fillWidth: true
        leftPadding: root.icon !== "" ? 36 : 12
        rightPadding: trailingRow.implicitWidth + 12
        selectByMouse: true
        onTextEdited: root.edited(text)

        AppIcon {
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            name: root.icon
            size: 20
            color: AppTheme.onSurfaceVariant
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Label {
        objectName: "formFieldHelper"
        visible: root.helperText !== ""
        Layout.fillWidth: true
        text: root.helperText
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
}
