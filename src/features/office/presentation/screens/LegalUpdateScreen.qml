// The legal-update gate, shown by the office shell in place of its sections
// while documents wait for acceptance: on the dark gradient, one centred
// card (at most 520 wide, scrollable) with the gavel badge, the title and
// the text, one row per document (a tap opens it), the clauses' box when the
// terms are listed, the accept button and sign-out. Layout only: the
// decisions are the LegalUpdateViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property LegalUpdateViewModel viewModel
    readonly property var tr: viewModel.tr
    signal signOut()

    DarkGradient {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "legalScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Pane {
            id: card
            objectName: "legalUpdateCard"
            width: Math.min(520, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - height) / 2)
            padding: scroller.width < 480 ? 20 : 28
            Material.elevation: 8
            Material.theme: Material.Light
            background: Rectangle {
                radius: 24
                color: AppTheme.surface
            }

            ColumnLayout {
                width: card.availableWidth
                spacing: 0

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 72
                    height: 72
                    radius: 36
                    color: AppTheme.withOpacity(AppTheme.accentOrange, 0.14)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "gavel"
                        size: 36
                        color: AppTheme.accentOrange
                    }
                }
                Label {
                    objectName: "legalUpdateTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    text: root.tr.legalUpdateTitle
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 22
                    font.bold: true
                    color: AppTheme.onSurface
                }
                Label {
                    objectName: "legalUpdateBody"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 12
                    text: root.tr.legalUpdateBody
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 15
                    color: AppTheme.onSurfaceVariant
                }

                Repeater {
                    model: root.viewModel.documents
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "legalDocument_" + row.modelData.code
                        Layout.fillWidth: true
                        leftPadding: 4
                        rightPadding: 4
                        onClicked: root.viewModel.open(row.index)
                        contentItem: RowLayout {
                            spacing: 14
                            AppIcon {
                                name: "description"
                                size: 24
                                color: AppTheme.navy
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    objectName: "legalDocumentTitle"
                                    Layout.fillWidth: true
                                    text: row.modelData.title
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 15
                                    font.bold: true
                                    color: AppTheme.onSurface
                                }
                                Label {
                                    objectName: "legalDocumentSubtitle"
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    text: row.modelData.subtitle
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 13
                                    color: AppTheme.onSurfaceVariant
                                }
                            }
                            AppIcon {
                                name: "open_in_new"
                                size: 20
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                    }
                }

                RowLayout {
                    objectName: "clausesRow"
                    visible: root.viewModel.showsClauses
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 4
                    CheckBox {
                        id: clausesBox
                        objectName: "clausesBox"
                        Layout.alignment: Qt.AlignTop
                        checked: root.viewModel.clausesApproved
                        enabled: !root.viewModel.busy
                        onToggled: root.viewModel.clausesApproved = checked
                        Material.accent: AppTheme.accentOrange
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: root.tr.signupClausesApproval
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        color: AppTheme.onSurface
                        TapHandler {
                            enabled: clausesBox.enabled
                            onTapped: root.viewModel.clausesApproved = !root.viewModel.clausesApproved
                        }
                    }
                }

                Button {
                    id: acceptButton
                    objectName: "acceptButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 18
                    Layout.preferredHeight: 52
                    enabled: root.viewModel.canAccept
                    onClicked: root.viewModel.accept()
                    Material.elevation: 0
                    background: Rectangle {
                        radius: 14
                        color: acceptButton.down ? Qt.darker(AppTheme.accentOrange, 1.12) : AppTheme.accentOrange
                        opacity: acceptButton.enabled ? 1 : 0.45
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item { Layout.fillWidth: true }
                        BusyIndicator {
                            visible: root.viewModel.busy
                            running: visible
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            padding: 0
                            Material.accent: "white"
                        }
                        AppIcon {
                            visible: !root.viewModel.busy
                            name: "check"
                            size: 22
                            color: "white"
                        }
                        Label {
                            Layout.maximumWidth: acceptButton.availableWidth - 40
                            text: root.tr.legalUpdateAccept
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 16
                            font.bold: true
                            color: "white"
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                Button {
                    objectName: "legalSignOut"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    flat: true
                    Material.foreground: AppTheme.navy
                    font.capitalization: Font.MixedCase
                    icon.source: ""
                    onClicked: root.signOut()
                    contentItem: RowLayout {
                        spacing: 8
                        AppIcon {
                            name: "logout"
                            size: 20
                            color: AppTheme.navy
                        }
                        Label {
                            text: root.tr.commonSignOut
                            font.pixelSize: 15
                            color: AppTheme.navy
                        }
                    }
                }
            }
        }
    }
}
