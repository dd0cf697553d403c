// The attendance geofence card: the switch of the check, the workplace's
// latitude and longitude side by side, "use my position", the radius and the
// save button. Layout only: every decision is the
// AttendanceGpsSectionViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property AttendanceGpsSectionViewModel viewModel
    readonly property var tr: viewModel.tr

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        CardHeader {
            Layout.fillWidth: true
            title: root.tr.attendanceGpsTitle
            intro: root.tr.attendanceGpsIntro
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: root.tr.attendanceGpsEnabled
                font: AppTheme.bodyLarge
                wrapMode: Text.WordWrap
            }
            Switch {
                objectName: "gpsEnabled"
                checked: root.viewModel.enabled
                Material.accent: AppTheme.navy
                onToggled: root.viewModel.enabled = checked
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            CardTextField {
                objectName: "gpsLatitude"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.tr.attendanceGpsLatitude
                text: root.viewModel.latitude
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: text => root.viewModel.latitude = text
            }
            CardTextField {
                objectName: "gpsLongitude"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.tr.attendanceGpsLongitude
                text: root.viewModel.longitude
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                onEdited: text => root.viewModel.longitude = text
            }
        }
        BusyButton {
            objectName: "gpsUseMine"
            outlined: true
            iconName: "my_location"
            busy: root.viewModel.locating
            text: root.tr.attendanceGpsUseMine
            onClicked: root.viewModel.useMyPosition()
        }
        CardTextField {
            objectName: "gpsRadius"
            Layout.fillWidth: true
            label: root.tr.attendanceGpsRadius
            text: root.viewModel.radius
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onEdited: text => root.viewModel.radius = text
            onAccepted: root.viewModel.save()
        }
        BusyButton {
            objectName: "gpsSave"
            Layout.alignment: Qt.AlignRight
            busy: root.viewModel.busy
            text: busy ? root.tr.commonSaving : root.tr.commonSave
            onClicked: root.viewModel.save()
        }
    }
}
