// One intervention of the client's history: a card with the status bar at
// the left, the date in bold, the technician in grey and the state in a
// pill of its colour; an approved one has the report button at the right.
// `row` is one of ClientInterventionsViewModel's rows.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    required property var row
    // The label of the report button.
    property string reportText
    signal reportClicked()

    implicitHeight: card.implicitHeight + 12

    PremiumCard {
        id: card
        objectName: "timelineCard"
        width: parent.width
        padding: 14
        implicitHeight: content.implicitHeight + 28

        RowLayout {
            id: content
            width: parent.width
            spacing: 14

            Rectangle {
                objectName: "statusBar"
                Layout.preferredWidth: 4
                Layout.preferredHeight: 60
                Layout.alignment: Qt.AlignVCenter
                radius: 2
                color: root.row.statusColor
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4

                Label {
                    objectName: "dateText"
                    Layout.fillWidth: true
                    text: root.row.dateText
                    font.pixelSize: 15
                    font.bold: true
                    color: AppTheme.onSurface
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "technicianText"
                    Layout.fillWidth: true
                    text: root.row.technicianText
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
                Rectangle {
                    objectName: "statusPill"
                    Layout.topMargin: 2
                    Layout.maximumWidth: parent.width
                    implicitWidth: pillText.implicitWidth + 20
                    implicitHeight: pillText.implicitHeight + 8
                    radius: height / 2
                    color: AppTheme.withOpacity(root.row.statusColor, 0.12)

                    Label {
                        id: pillText
                        objectName: "statusLabel"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 20)
                        text: root.row.statusLabel
                        font.pixelSize: 11
                        font.bold: true
                        color: root.row.statusColor
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Button {
                objectName: "reportButton"
                visible: root.row.offersReport
                Layout.alignment: Qt.AlignVCenter
                highlighted: true
                Material.accent: AppTheme.navy
                Material.elevation: 0
                leftPadding: 14
                rightPadding: 16
                onClicked: root.reportClicked()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon {
                        name: "picture_as_pdf"
                        size: 18
                        color: "white"
                    }
                    Label {
                        text: root.reportText
                        font: AppTheme.labelLarge
                        color: "white"
                    }
                }
            }
        }
    }
}
