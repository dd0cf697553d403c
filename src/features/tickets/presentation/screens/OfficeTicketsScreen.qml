// The office's list of client tickets: open ones first, then those in
// progress, then the closed ones; each card shows the ticket's title, its
// client and its status in the status colour. A tap asks for the ticket's
// page (ticketTapped); the section that holds the screen opens it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Tickets

Item {
    id: root

    required property OfficeTicketsViewModel viewModel
    readonly property var tickets: root.viewModel.tickets
    signal ticketTapped(var ticketId)

    SectionTitleBar {
        id: heading
        objectName: "ticketsTitle"
        anchors.left: parent.left
        anchors.right: parent.right
        title: root.viewModel.titleText
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: heading.height + 8

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: root.tickets.loading && !root.tickets.hasValue && !root.tickets.hasError
        }

        Label {
            objectName: "ticketsError"
            anchors.fill: parent
            anchors.margins: 16
            visible: root.tickets.hasError
            text: root.tickets.error
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        ColumnLayout {
            objectName: "ticketsEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 480)
            spacing: 12
            visible: root.tickets.hasValue && !root.tickets.hasError && root.tickets.value.length === 0

            AppIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "support_agent"
                size: 56
                color: AppTheme.outlineVariant
            }
            Label {
                Layout.fillWidth: true
                text: root.viewModel.emptyText
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodyLarge
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }

        ListView {
            id: list
            objectName: "ticketsList"
            anchors.fill: parent
            clip: true
            visible: root.tickets.hasValue && !root.tickets.hasError
            model: visible ? root.tickets.value : []
            spacing: 10
            topMargin: 8
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds

            delegate: PremiumCard {
                id: card
                required property var modelData
                objectName: "ticket:" + modelData.id
                x: 16
                width: list.width - 32
                implicitHeight: cardRow.implicitHeight + 2 * padding
                padding: 14
                tappable: true
                onTapped: root.ticketTapped(card.modelData.id)

                RowLayout {
                    id: cardRow
                    width: card.width - 2 * card.padding
                    spacing: 14

                    Rectangle {
                        objectName: "ticketAvatar"
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: AppTheme.withOpacity(card.modelData.statusColor, 0.15)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "support_agent"
                            size: 22
                            color: card.modelData.statusColor
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 2
                        Label {
                            objectName: "ticketTitle"
                            Layout.fillWidth: true
                            text: card.modelData.title
                            font: AppTheme.titleSmall
                            color: AppTheme.onSurface
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "ticketClient"
                            Layout.fillWidth: true
                            text: card.modelData.clientText
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WordWrap
                        }
                    }

                    Rectangle {
                        objectName: "ticketStatusChip"
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: chipLabel.implicitWidth + 20
                        implicitHeight: chipLabel.implicitHeight + 8
                        radius: 20
                        color: AppTheme.withOpacity(card.modelData.statusColor, 0.15)
                        Label {
                            id: chipLabel
                            anchors.centerIn: parent
                            text: card.modelData.statusLabel
                            color: card.modelData.statusColor
                            font.pixelSize: 11
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
