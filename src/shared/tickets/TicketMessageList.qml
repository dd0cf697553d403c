// The thread of one ticket: a bubble per message, oldest first, the viewer's
// own on the right in navy, the other side's on the left in light grey, each
// with its sender's label above the text. Embeddable: the page that shows it
// gives the model (made for its viewer) and the room it fills.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.TicketThread

Item {
    id: root

    required property TicketMessageListModel model
    readonly property var messages: root.model.messages

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: root.messages.loading && !root.messages.hasValue && !root.messages.hasError
    }

    Label {
        objectName: "messagesError"
        anchors.fill: parent
        anchors.margins: 16
        visible: root.messages.hasError
        text: root.messages.error
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Label {
        objectName: "noMessages"
        anchors.fill: parent
        anchors.margins: 16
        visible: root.messages.hasValue && !root.messages.hasError && root.messages.value.length === 0
        text: root.model.noMessagesText
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    ListView {
        id: list
        objectName: "messageListView"
        anchors.fill: parent
        clip: true
        visible: !root.messages.hasError
        model: root.messages.hasValue ? root.messages.value : []
        spacing: 10
        topMargin: 16
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: row
            required property var modelData
            readonly property bool own: modelData.own
            readonly property real room: list.width - 32

            objectName: "message:" + modelData.id
            x: 16
            width: room
            height: bubble.height

            Rectangle {
                id: bubble
                objectName: "bubble"
                readonly property real textWidth: Math.max(senderLabel.implicitWidth, messageText.implicitWidth)
                anchors.right: row.own ? parent.right : undefined
                anchors.left: row.own ? undefined : parent.left
                width: Math.min(460, row.room, textWidth + 28)
                height: content.implicitHeight + 20
                radius: 14
                color: row.own ? AppTheme.navy : "#EEF0F4"

                Column {
                    id: content
                    x: 14
                    y: 10
                    width: bubble.width - 28
                    spacing: 4

                    Label {
                        id: senderLabel
                        objectName: "senderLabel"
                        width: parent.width
                        text: row.modelData.senderLabel
                        font.pixelSize: 11
                        font.bold: true
                        color: row.own ? AppTheme.withOpacity("white", 0.7) : AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        id: messageText
                        objectName: "messageText"
                        width: parent.width
                        text: row.modelData.text
                        font.pixelSize: 14
                        color: row.own ? "white" : "#1A1B21"
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
