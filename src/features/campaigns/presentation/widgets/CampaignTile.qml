// One campaign of the technician's list: a white card with the soft shadow,
// the kind icon, the name, the client (or commonNoClient) and the approval
// status on a pill tinted with its colour. A tap runs `tapped`.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property string icon
    property string title
    property string subtitle
    property string statusLabel
    property color statusColor
    signal tapped()

    implicitHeight: row.implicitHeight + 28

    ShadowBox {
        target: card
        shadow: AppTheme.softShadow
        radius: 16
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 16
        color: "white"

        TapHandler {
            onTapped: root.tapped()
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 42
                implicitHeight: 42
                radius: 12
                color: Qt.rgba(AppTheme.navy.r, AppTheme.navy.g, AppTheme.navy.b, 0.08)

                AppIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 24
                    color: AppTheme.navy
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "tileTitle"
                    Layout.fillWidth: true
                    text: root.title
                    font: AppTheme.titleMedium
                    color: AppTheme.navy
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "tileSubtitle"
                    Layout.fillWidth: true
                    text: root.subtitle
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }

            Rectangle {
                objectName: "tileStatus"
                Layout.alignment: Qt.AlignVCenter
                // A long status wraps inside the pill rather than take the
                // name's room.
                readonly property real widest: root.width * 0.4
                implicitWidth: status.width + 20
                implicitHeight: status.height + 10
                radius: Math.min(height / 2, 14)
                color: Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.14)

                // The status's one-line width, measured apart from the label:
                // the label's own implicit width follows its wrapping.
                TextMetrics {
                    id: statusMetrics
                    text: root.statusLabel
                    font: AppTheme.labelMedium
                }
                Label {
                    id: status
                    anchors.centerIn: parent
                    width: Math.min(Math.ceil(statusMetrics.advanceWidth) + 1, parent.widest - 20)
                    text: root.statusLabel
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: AppTheme.labelMedium
                    color: root.statusColor
                }
            }
        }
    }
}
