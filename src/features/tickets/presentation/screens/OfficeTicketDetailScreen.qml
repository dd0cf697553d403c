// One client ticket as the office sees it: a navy bar with the way back and
// the ticket's title; under it a white band with the description and the
// status drop-down, the thread as the office (its own messages on the
// right) and the composer. "Not found" when the ticket does not exist here.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Tickets
import Vantoro.TicketThread

Item {
    id: root

    property OfficeTicketDetailViewModel viewModel
    readonly property var ticket: root.viewModel ? root.viewModel.ticket : null
    readonly property bool shown: root.ticket !== null && root.ticket.hasValue && !root.ticket.hasError
                                  && !!root.ticket.value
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
                id: body

                BusyIndicator {
                    anchors.centerIn: parent
                    running: visible
                    visible: root.ticket !== null && root.ticket.loading && !root.ticket.hasValue && !root.ticket.hasError
                }

                Label {
                    objectName: "ticketError"
                    anchors.fill: parent
                    anchors.margins: 16
                    visible: root.ticket !== null && root.ticket.hasError
                    text: root.ticket ? root.ticket.error : ""
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                Label {
                    objectName: "ticketNotFound"
                    anchors.fill: parent
                    anchors.margins: 16
                    visible: root.ticket !== null && root.ticket.hasValue && !root.ticket.hasError
                             && !root.ticket.value
                    text: root.viewModel ? root.viewModel.notFoundText : ""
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
                        color: "white"

                        RowLayout {
                            id: headerRow
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 16

                            Label {
                                objectName: "ticketDescription"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                text: root.shown ? root.ticket.value.description : ""
                                color: AppTheme.onSurfaceVariant
                                font: AppTheme.bodyMedium
                                wrapMode: Text.WordWrap
                            }
                            ComboBox {
                                id: statusBox
                                objectName: "statusBox"
                                Layout.alignment: Qt.AlignVCenter
                                implicitContentWidthPolicy: ComboBox.WidestText
                                model: root.viewModel ? root.viewModel.statusLabels : []
                                currentIndex: root.shown ? root.ticket.value.statusIndex : -1
                                onActivated: index => {
                                    root.viewModel.pickStatus(index);
                                    // The stored status decides what shows, not the pick.
                                    statusBox.currentIndex = Qt.binding(() => root.shown ? root.ticket.value.statusIndex : -1);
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
