// The program's licence page over the whole window: a bar with the way back
// and the title, then the product name, the version label, the legal text
// (only when there is one) and each component's licence notice. Layout
// only: the texts are AppVersionCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

Popup {
    id: root

    required property AppVersionCardViewModel viewModel
    readonly property var tr: viewModel.tr

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: AppTheme.pageBackground }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: AppTheme.navy
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                spacing: 4
                ToolButton {
                    objectName: "licensesBack"
                    onClicked: root.close()
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: "white"
                    }
                }
                Label {
                    objectName: "licensesTitle"
                    Layout.fillWidth: true
                    text: root.tr.versionThirdPartyLicenses
                    elide: Text.ElideRight
                    font: AppTheme.titleLarge
                    color: "white"
                }
            }
        }

        Flickable {
            id: body
            objectName: "licensesBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: content.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                x: 24
                y: 24
                width: Math.min(body.width - 48, 900)
                spacing: 12

                Label {
                    Layout.fillWidth: true
                    text: root.viewModel.productName
                    font: AppTheme.headlineSmall
                    color: AppTheme.navy
                }
                Label {
                    objectName: "licensesVersion"
                    Layout.fillWidth: true
                    text: root.viewModel.versionText
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
                Label {
                    objectName: "licensesLegal"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: root.viewModel.legalText
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodyMedium
                }
                BusyIndicator {
                    objectName: "licensesLoading"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.viewModel.noticesLoading
                    running: visible
                }
                Repeater {
                    model: root.viewModel.notices
                    PremiumCard {
                        required property var modelData
                        objectName: "notice_" + index
                        required property int index
                        Layout.fillWidth: true
                        implicitHeight: notice.implicitHeight + 2 * padding
                        ColumnLayout {
                            id: notice
                            width: parent.width
                            spacing: 8
                            Label {
                                objectName: "noticeLabel"
                                Layout.fillWidth: true
                                text: modelData.packageLabel
                                wrapMode: Text.WordWrap
                                font: AppTheme.titleSmall
                                color: AppTheme.navy
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.text
                                wrapMode: Text.Wrap
                                font: AppTheme.bodySmall
                                color: AppTheme.onSurface
                            }
                        }
                    }
                }
            }
        }
    }
}
