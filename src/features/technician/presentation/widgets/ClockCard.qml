// The clock card of the attendance screen: a green panel "on duty since"
// with a large red clock-out button under it while a shift is open, a grey
// panel "no open shift" with a large green clock-in button otherwise. The
// button is always enabled; the ClockCardViewModel ignores presses while its
// last action runs.
//
//   ClockCard { model: viewModel.clockCard }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

ColumnLayout {
    id: root

    required property ClockCardViewModel model

    readonly property color green: "#2FBF71"
    readonly property color red: "#E53935"

    spacing: 16

    Rectangle {
        objectName: "clockStatusPanel"
        Layout.fillWidth: true
        implicitHeight: statusRow.implicitHeight + 40
        radius: AppTheme.cardRadius
        color: root.model.onDuty ? Qt.rgba(root.green.r, root.green.g, root.green.b, 0.14) : "#ECEEF1"
        border.width: 1
        border.color: root.model.onDuty ? root.green : AppTheme.hairline

        RowLayout {
            id: statusRow
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            AppIcon {
                name: root.model.onDuty ? "work_history" : "work_off"
                size: 32
                color: root.model.onDuty ? "#1E8A50" : AppTheme.outline
            }
            Label {
                objectName: "clockStatusText"
                Layout.fillWidth: true
                text: root.model.statusText
                wrapMode: Text.WordWrap
                font: AppTheme.titleMedium
                color: root.model.onDuty ? "#1E6B41" : AppTheme.onSurfaceVariant
            }
        }
    }

    Button {
        id: button
        objectName: "clockButton"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(72, buttonRow.implicitHeight + 36)
        Material.background: root.model.onDuty ? root.red : root.green
        Material.foreground: "white"
        onClicked: root.model.press()

        contentItem: Item {
            implicitHeight: buttonRow.implicitHeight
            RowLayout {
                id: buttonRow
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                spacing: 10

                AppIcon {
                    name: root.model.onDuty ? "stop" : "play_arrow"
                    size: 30
                    color: "white"
                }
                Label {
                    objectName: "clockButtonText"
                    Layout.fillWidth: true
                    text: root.model.buttonText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 20
                    font.bold: true
                    font.letterSpacing: 0.5
                    color: "white"
                }
            }
        }
    }
}
