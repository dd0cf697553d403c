// The site documents card of the intervention screen: the documents of the
// intervention's client that technicians may see, newest first, one dense
// row each (file-type icon, title, chevron); a tap opens the document.
// Nothing shows without such documents (no client, loading, a failure, none
// visible). Layout only: every decision is the OnsiteDocumentsViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.DocumentViews

Item {
    id: root

    required property OnsiteDocumentsViewModel viewModel

    objectName: "onsiteDocumentsSection"
    visible: viewModel.shown
    implicitHeight: visible ? card.implicitHeight + 8 : 0

    Rectangle {
        id: card
        objectName: "onsiteDocumentsCard"
        x: 16
        width: parent.width - 32
        implicitHeight: column.implicitHeight + 28
        color: "white"
        radius: 14
        border.width: 1
        border.color: AppTheme.hairline

        ColumnLayout {
            id: column
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon {
                    name: "folder_shared"
                    size: 18
                    color: AppTheme.navy
                }
                Label {
                    Layout.fillWidth: true
                    text: root.viewModel.tr.onsiteDocsTitle
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    font.weight: Font.ExtraBold
                    color: AppTheme.navy
                }
            }
            Item {
                implicitHeight: 8
            }
            Repeater {
                model: root.viewModel.documents
                delegate: ItemDelegate {
                    id: row
                    required property var model
                    objectName: "onsiteDocument:" + model.id
                    Layout.fillWidth: true
                    padding: 6
                    leftPadding: 0
                    rightPadding: 0
                    onClicked: root.viewModel.open(model.id, root)
                    contentItem: RowLayout {
                        spacing: 10
                        AppIcon {
                            name: row.model.icon
                            size: 20
                            color: AppTheme.navy
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.model.title
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                        }
                        BusyIndicator {
                            Layout.preferredWidth: 18
                            Layout.preferredHeight: 18
                            padding: 0
                            visible: row.model.opening
                            running: visible
                        }
                        AppIcon {
                            name: "chevron_right"
                            size: 18
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
