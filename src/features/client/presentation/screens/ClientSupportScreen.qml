// The client's support tickets: a card per ticket (newest first) with the
// support circle, title, one line of description and the status badge, or
// a centred notice without tickets; the new-ticket button (grey and
// disabled while the portal is read-only) opens the new-ticket dialog. A
// tap on a card pushes the ticket's page over the list; its way back pops
// it. Layout only: the rows, the dialog's check and the write are
// ClientSupportViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Client

Item {
    id: root

    required property ClientSupportViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias stack: stack

    // A rounded pill of the status colour holding its label.
    component StatusBadge: Rectangle {
        id: badge
        property string text
        property color tint
        implicitWidth: badgeText.implicitWidth + 16
        implicitHeight: badgeText.implicitHeight + 8
        radius: 20
        color: AppTheme.withOpacity(tint, 0.15)
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: badge.text
            color: badge.tint
            font.pixelSize: 11
            font.bold: true
        }
    }

    // Opens the page of a ticket over the list.
    function openTicket(ticketId) {
        stack.push(detailPage, { ticketId: ticketId });
    }

    // The new-ticket dialog with empty fields.
    function showNewTicketDialog() {
        newTicketDialog.open();
    }

    StackView {
        id: stack
        objectName: "supportStack"
        anchors.fill: parent
        initialItem: listPage
    }

    Component {
        id: listPage

        Item {
            objectName: "clientSupportList"

            Rectangle {
                anchors.fill: parent
                color: AppTheme.pageBackground
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.state === "loading"
            }

            Label {
                objectName: "ticketsError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.state === "error"
                text: root.viewModel.errorText
                color: AppTheme.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }

            ColumnLayout {
                objectName: "ticketsEmpty"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.state === "empty"
                spacing: 12
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "support_agent"
                    size: 56
                    color: "#BDBDBD"
                }
                Label {
                    Layout.fillWidth: true
                    text: root.tr.ticketNoneOpen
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
                visible: root.viewModel.state === "list"
                clip: true
                model: root.viewModel.rows
                spacing: 10
                topMargin: 16
                // Room for the floating button under the last card.
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: PremiumCard {
                    id: card
                    required property var model
                    objectName: "ticket:" + model.id
                    x: 16
                    width: list.width - 32
                    padding: 14
                    implicitHeight: cardRow.implicitHeight + 28
                    tappable: true
                    onTapped: root.openTicket(card.model.id)

                    RowLayout {
                        id: cardRow
                        width: parent.width
                        spacing: 12

                        Rectangle {
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                            AppIcon {
                                anchors.centerIn: parent
                                name: "support_agent"
                                size: 22
                                color: AppTheme.navy
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            spacing: 2
                            Label {
                                objectName: "ticketTitle"
                                Layout.fillWidth: true
                                text: card.model.title
                                font.pixelSize: 15
                                font.bold: true
                                color: AppTheme.onSurface
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                objectName: "ticketSnippet"
                                Layout.fillWidth: true
                                text: card.model.description
                                font: AppTheme.bodyMedium
                                color: AppTheme.onSurfaceVariant
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                        }
                        StatusBadge {
                            objectName: "ticketStatusBadge"
                            Layout.alignment: Qt.AlignVCenter
                            text: card.model.statusLabel
                            tint: card.model.statusColor
                        }
                    }
                }
            }

            ExtendedFloatingButton {
                objectName: "newTicketButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                iconName: "add_comment"
                text: root.tr.ticketNew
                enabled: !root.viewModel.readOnly
                Material.background: enabled ? AppTheme.navy : "#9E9E9E"
                onClicked: root.showNewTicketDialog()
            }
        }
    }

    Component {
        id: detailPage
        ClientTicketDetailScreen {
            id: page
            objectName: "clientTicketDetailScreen"
            property var ticketId
            onBack: stack.pop()
            Component.onCompleted: page.viewModel = root.viewModel.createDetailViewModel(page, page.ticketId)
        }
    }

    Dialog {
        id: newTicketDialog
        objectName: "newTicketDialog"
        modal: true
        anchors.centerIn: parent
        parent: Overlay.overlay
        width: Math.min(460, parent ? parent.width - 32 : 460)
        title: root.tr.ticketNew
        onAboutToShow: {
            subject.text = "";
            description.text = "";
        }
        onAccepted: root.viewModel.submitNewTicket(subject.text, description.text)

        contentItem: ColumnLayout {
            spacing: 12
            TextField {
                id: subject
                objectName: "ticketSubjectField"
                Layout.fillWidth: true
                placeholderText: root.tr.ticketSubject
                selectByMouse: true
            }
            ScrollView {
                Layout.fillWidth: true
                // Up to four lines show; more scroll.
                Layout.preferredHeight: Math.min(description.implicitHeight,
                                                 4 * description.font.pixelSize * 1.5 + description.topPadding
                                                 + description.bottomPadding)
                TextArea {
                    id: description
                    objectName: "ticketDescriptionField"
                    placeholderText: root.tr.ticketDescription
                    wrapMode: TextArea.Wrap
                    selectByMouse: true
                }
            }
        }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                objectName: "newTicketCancel"
                flat: true
                text: root.tr.commonCancel
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "newTicketOpen"
                flat: true
                text: root.tr.ticketOpen
                Material.foreground: AppTheme.navy
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
