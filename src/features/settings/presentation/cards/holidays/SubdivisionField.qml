// The region drop-down of a set country: a thin progress bar while the
// subdivisions load, the grey holidayRegionNoSubdivisions line when there
// are none, else the full-width drop-down (national only first) with its
// hint. Layout only: the HolidaySubdivisionFieldViewModel decides.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Settings

ColumnLayout {
    id: root

    required property HolidaySubdivisionFieldViewModel viewModel
    required property var tr

    objectName: "holidaySubdivisionField"
    spacing: 4

    ProgressBar {
        objectName: "holidaySubdivisionsLoading"
        Layout.fillWidth: true
        Layout.preferredHeight: 2
        visible: root.viewModel.state === "loading"
        indeterminate: true
        Material.accent: AppTheme.navy
    }
    Label {
        objectName: "holidayNoSubdivisions"
        Layout.fillWidth: true
        visible: root.viewModel.state === "none"
        text: root.tr.holidayRegionNoSubdivisions
        wrapMode: Text.WordWrap
        font: AppTheme.bodyMedium
        color: "#9E9E9E"
    }
    Label {
        Layout.fillWidth: true
        visible: root.viewModel.state === "list"
        text: root.tr.holidayRegionSubdivisionLabel
        wrapMode: Text.WordWrap
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
    }
    ComboBox {
        objectName: "holidaySubdivisionBox"
        Layout.fillWidth: true
        visible: root.viewModel.state === "list"
        model: root.viewModel.entries
        currentIndex: root.viewModel.currentIndex
        Material.accent: AppTheme.navy
        onActivated: index => root.viewModel.choose(index)
    }
    Label {
        Layout.fillWidth: true
        visible: root.viewModel.state === "list"
        text: root.tr.holidayRegionSubdivisionHint
        wrapMode: Text.WordWrap
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
    }
}
