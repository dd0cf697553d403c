// The country and region block of the holiday calendar card: the title,
// the country's name in bold (or holidayRegionNotSet in grey), the globe
// button that opens the country picker, the region drop-down of a set
// country and the manual-only note. Layout only: the
// HolidayRegionPickerViewModel decides.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ColumnLayout {
    id: root

    required property HolidayRegionPickerViewModel viewModel
    required property var tr

    objectName: "holidayRegionPicker"
    spacing: 6

    Label {
        Layout.fillWidth: true
        text: root.tr.holidayRegionTitle
        wrapMode: Text.WordWrap
        font: AppTheme.titleSmall
        color: AppTheme.onSurface
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            objectName: "holidayCountry"
            Layout.fillWidth: true
            text: root.viewModel.countryText
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            font.weight: root.viewModel.countrySet ? Font.Bold : Font.Normal
            color: root.viewModel.countrySet ? AppTheme.onSurface : "#9E9E9E"
        }
        Button {
            id: countryButton
            objectName: "holidayCountryButton"
            Layout.maximumWidth: root.width * 0.6
            flat: true
            text: root.viewModel.buttonText
            onClicked: root.viewModel.changeCountry(countryButton)
            contentItem: RowLayout {
                spacing: 6
                AppIcon {
                    name: "public"
                    size: 18
                    color: AppTheme.navy
                }
                Label {
                    Layout.fillWidth: true
                    text: countryButton.text
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: AppTheme.navy
                }
            }
        }
    }
    SubdivisionField {
        Layout.fillWidth: true
        visible: root.viewModel.countrySet
        viewModel: root.viewModel.subdivisionField
        tr: root.tr
    }
    Label {
        Layout.fillWidth: true
        text: root.tr.holidayRegionManualOnly
        wrapMode: Text.WordWrap
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
    }
}
