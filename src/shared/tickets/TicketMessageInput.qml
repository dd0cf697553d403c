// The composer under a ticket's thread: a text field with a navy send
// button while sending is enabled (the button and Enter send the trimmed
// text), or a light grey strip with a lock and the disabled text. The model
// decides what is sent and when the field is cleared.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.TicketThread

Item {
    id: root

    required property TicketMessageInputModel model

    implicitHeight: root.model.enabled ? composer.implicitHeight + 24 : strip.implicitHeight

    RowLayout {
        id: composer
        objectName: "composer"
        visible: root.model.enabled
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        TextField {
            id: field
            objectName: "messageField"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.model.text
            placeholderText: root.model.hintText
            selectByMouse: true
            topPadding: 10
            bottomPadding: 10
            leftPadding: 12
            rightPadding: 12
            onTextEdited: root.model.text = text
            onAccepted: root.model.send()
            background: Rectangle {
                implicitHeight: 40
                radius: 8
                color: "white"
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? AppTheme.navy : AppTheme.outline
            }
        }

        RoundButton {
            id: sendButton
            objectName: "sendButton"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 44
            implicitHeight: 44
            Material.background: AppTheme.navy
            Material.elevation: 0
            onClicked: root.model.send()
            contentItem: AppIcon {
                name: "send"
                size: 20
                color: "white"
            }
        }
    }

    Rectangle {
        id: strip
        objectName: "lockStrip"
        visible: !root.model.enabled
        anchors.fill: parent
        implicitHeight: stripRow.implicitHeight + 28
        color: "#F5F6F8"

        RowLayout {
            id: stripRow
            anchors.fill: parent
            anchors.margins: 14
            spacing: 8

            AppIcon {
                name: "lock"
                size: 16
                color: AppTheme.onSurfaceVariant
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "disabledText"
                Layout.fillWidth: true
                text: root.model.disabledText
                color: AppTheme.onSurfaceVariant
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
    }
}
