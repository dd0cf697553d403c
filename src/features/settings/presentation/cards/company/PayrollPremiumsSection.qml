// The payroll premiums card: the seven percentages in four lines (ordinary
// overtime alone, then night, public holiday, and both, each beside its
// overtime) and the save button. Layout only: every decision is the
// PayrollPremiumsSectionViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property PayrollPremiumsSectionViewModel viewModel
    readonly property var tr: viewModel.tr

    component PercentField: CardTextField {
        required property int field
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        suffix: "%"
        text: root.viewModel.fields[field]
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onEdited: text => root.viewModel.setField(field, text)
        onAccepted: root.viewModel.save()
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        CardHeader {
            Layout.fillWidth: true
            title: root.tr.payrollTitle
            intro: root.tr.payrollIntro
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PercentField {
                objectName: "payrollOvertime"
                field: PayrollPremiumsSectionViewModel.Overtime
                label: root.tr.payrollOvertimeNormal
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PercentField {
                objectName: "payrollNight"
                field: PayrollPremiumsSectionViewModel.Night
                label: root.tr.premiumNight
            }
            PercentField {
                objectName: "payrollNightOvertime"
                field: PayrollPremiumsSectionViewModel.NightOvertime
                label: root.tr.payrollNightOvertime
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PercentField {
                objectName: "payrollHoliday"
                field: PayrollPremiumsSectionViewModel.Holiday
                label: root.tr.premiumHoliday
            }
            PercentField {
                objectName: "payrollHolidayOvertime"
                field: PayrollPremiumsSectionViewModel.HolidayOvertime
                label: root.tr.payrollHolidayOvertime
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PercentField {
                objectName: "payrollNightHoliday"
                field: PayrollPremiumsSectionViewModel.NightHoliday
                label: root.tr.premiumNightHoliday
            }
            PercentField {
                objectName: "payrollNightHolidayOvertime"
                field: PayrollPremiumsSectionViewModel.NightHolidayOvertime
                label: root.tr.payrollNightHolidayOvertime
            }
        }
        BusyButton {
            objectName: "payrollSave"
            Layout.alignment: Qt.AlignRight
            busy: root.viewModel.busy
            text: busy ? root.tr.commonSaving : root.tr.commonSave
            onClicked: root.viewModel.save()
        }
    }
}
