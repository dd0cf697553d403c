// One ticket as its client sees it: a navy bar with the way back and the
// title; a light grey header with the description, the status chip and,
// while the ticket is open, the close button; the thread as the client (its
// own messages on the right) and the composer, or the lock strip with its
// reason. Layout only: ClientTicketDetailViewModel decides.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.TicketThread
import Vantoro.Client

Item {
    id: root

    property ClientTicketDetailViewModel viewModel
    readonly property bool shown: root.viewModel !== null && root.viewModel.state === "shown"
    signal back()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ToolBar {
        id: bar
        objectName: "ticketBar"
        width: parent.width
        Material.background: AppTheme.navy
        Material.foreground: "white"
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                onClicked: root.back()
                contentItem: AppIcon {
                    name: "arrow_back"
                    size: 24
                    color: "white"
                }
            }
            Label {
                objectName: "ticketBarTitle"
                Layout.fillWidth: true
                Layout.rightMargin: 16
                text: root.viewModel ? root.viewModel.titleText : ""
                font: AppTheme.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
        }
    }

    // The body exists once the page has its view model.
    Loader {
        objectName: "ticketBody"
        anchors.fill: parent
        anchors.topMargin: bar.height
        active: root.viewModel !== null
        sourceComponent: Component {
            Item {
                BusyIndicator {
                    anchors.centerIn: parent
                    running: visible
                    visible: root.viewModel.state === "loading"
                }

                Label {
                    objectName: "ticketMessage"
                    anchors.fill: parent
                    anchors.margins: 16
                    visible: root.viewModel.state === "error" || root.viewModel.state === "notFound"
                    text: root.viewModel.state === "error" ? root.viewModel.errorText : root.viewModel.tr.ticketNotFound
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    visible: root.shown

                    Rectangle {
                        objectName: "ticketHeader"
                        Layout.fillWidth: true
                        implicitHeight: headerRow.implicitHeight + 32
                        color: "#F5F6F8"

                        // On a narrow page the status and the close button go
                        // under the description, which keeps the width.
                        GridLayout {
                            id: headerRow
                            anchors.fill: parent
                            anchors.margins: 16
                            columns: width < 480 ? 1 : 3
                            columnSpacing: 10
                            rowSpacing: 8

                            Label {
                                objectName: "ticketDescription"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                text: root.viewModel.description
                                color: "#424242"
                                font: AppTheme.bodyMedium
                                wrapMode: Text.WordWrap
                            }
                            Rectangle {
                                id: chip
                                objectName: "ticketStatusChip"
                                Layout.alignment: Qt.AlignVCenter
                                implicitWidth: chipText.width + 20
                                implicitHeight: chipText.height + 8
                                radius: 20
                                readonly property color tint: root.viewModel.statusColor
                                color: AppTheme.withOpacity(tint, 0.15)
                                // A long status wraps inside the pill rather than
                                // take the description's room.
                                TextMetrics {
                                    id: chipMetrics
                                    text: root.viewModel.statusLabel
                                    font: chipText.font
                                }
                                Label {
                                    id: chipText
                                    anchors.centerIn: parent
                                    width: Math.min(Math.ceil(chipMetrics.advanceWidth) + 1, 96)
                                    text: root.viewModel.statusLabel
                                    color: chip.tint
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 11
                                    font.bold: true
                                }
                            }
                            Button {
                                objectName: "closeTicketButton"
                                Layout.alignment: Qt.AlignVCenter
                                visible: root.viewModel.closeShown
                                flat: true
                                text: root.viewModel.tr.ticketClose
                                Material.foreground: AppTheme.navy
                                onClicked: root.viewModel.close()
                                background: Rectangle {
                                    implicitHeight: 36
                                    radius: 18
                                    color: "transparent"
                                    border.width: 1
                                    border.color: AppTheme.outline
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: AppTheme.hairline
                    }
                    TicketMessageList {
                        objectName: "messageList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        model: root.viewModel.messageList
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: AppTheme.hairline
                    }
                    TicketMessageInput {
                        objectName: "messageInput"
                        Layout.fillWidth: true
                        model: root.viewModel.messageInput
                    }
                }
            }
        }
    }
}
