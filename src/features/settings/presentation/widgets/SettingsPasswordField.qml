// A password input of the settings cards: an outlined box with a lock icon
// before the text, the eye button behind it that shows or hides the text
// (an open eye while hidden, a crossed-out eye while shown), its label above
// and its message below in red.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    property string label
    property string errorText
    property bool hidden: true
    property alias text: input.text
    readonly property alias input: input
    signal accepted()

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: root.label
        wrapMode: Text.WordWrap
        font.pixelSize: 13
        color: input.activeFocus ? AppTheme.navy : AppTheme.onSurfaceVariant
    }

    TextField {
        id: input
        objectName: root.objectName !== "" ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        implicitHeight: 48
        leftPadding: 44
        rightPadding: 48
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 15
        color: AppTheme.onSurface
        echoMode: root.hidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Material.accent: AppTheme.navy
        onAccepted: root.accepted()

        background: Rectangle {
            radius: 8
            color: "white"
            border.width: input.activeFocus ? 2 : 1
            border.color: root.errorText !== "" ? AppTheme.error : input.activeFocus ? AppTheme.navy : AppTheme.outline
        }

        AppIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "lock"
            size: 22
            color: AppTheme.onSurfaceVariant
        }

        ToolButton {
            objectName: root.objectName !== "" ? root.objectName + "Eye" : ""
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            onClicked: root.hidden = !root.hidden
            contentItem: AppIcon {
                name: root.hidden ? "visibility" : "visibility_off"
                size: 22
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    Label {
        objectName: root.objectName !== "" ? root.objectName + "Error" : ""
        Layout.fillWidth: true
        Layout.leftMargin: 12
        visible: root.errorText !== ""
        text: root.errorText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: AppTheme.error
    }
}
