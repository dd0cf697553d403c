// The client's profile: a card with the storefront circle beside the name,
// the address, contact and phone lines in grey and the service provider in
// smaller grey; under it a card pointing to the documents tab. Read-only;
// the lines are ClientProfileViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Client

Item {
    id: root

    required property ClientProfileViewModel viewModel
    readonly property var tr: viewModel.tr

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 16

            PremiumCard {
                objectName: "profileCard"
                Layout.fillWidth: true
                implicitHeight: profileRow.implicitHeight + 32

                RowLayout {
                    id: profileRow
                    width: parent.width
                    spacing: 16

                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        radius: 32
                        color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "storefront"
                            size: 30
                            color: AppTheme.navy
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 4

                        Label {
                            objectName: "clientName"
                            Layout.fillWidth: true
                            text: root.viewModel.name
                            font.pixelSize: 18
                            font.weight: Font.ExtraBold
                            color: AppTheme.onSurface
                            wrapMode: Text.WordWrap
                        }
                        Repeater {
                            objectName: "detailLines"
                            model: root.viewModel.detailLines
                            delegate: Label {
                                required property string modelData
                                Layout.fillWidth: true
                                text: modelData
                                font: AppTheme.bodyMedium
                                color: AppTheme.onSurfaceVariant
                                wrapMode: Text.WordWrap
                            }
                        }
                        Label {
                            objectName: "providerLine"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            text: root.viewModel.providerLine
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            PremiumCard {
                objectName: "documentsHintCard"
                Layout.fillWidth: true
                implicitHeight: hintRow.implicitHeight + 32

                RowLayout {
                    id: hintRow
                    width: parent.width
                    spacing: 14
                    AppIcon {
                        Layout.alignment: Qt.AlignVCenter
                        name: "folder"
                        size: 24
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.clientProfileDocumentsHint
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
