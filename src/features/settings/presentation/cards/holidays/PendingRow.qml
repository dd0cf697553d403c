// One proposal of the holiday calendar card in one line: the date (86 wide,
// bold), the name cut with an ellipsis, a reject cross and a green confirm
// tick. Layout only: the HolidayPendingRowViewModel formats and decides.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

RowLayout {
    id: root

    required property HolidayCalendarSectionViewModel section
    required property var holiday
    required property var tr

    objectName: "holidayPendingRow:" + root.holiday.id
    spacing: 4

    HolidayPendingRowViewModel {
        id: rowModel
        section: root.section
        holiday: root.holiday
    }

    Label {
        Layout.preferredWidth: 86
        text: rowModel.dateText
        font.pixelSize: 14
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }
    Label {
        objectName: "holidayPendingName"
        Layout.fillWidth: true
        text: rowModel.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 14
        color: AppTheme.onSurface
    }
    ToolButton {
        objectName: "holidayReject"
        implicitWidth: 40
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.tr.holidayCalendarReject
        onClicked: rowModel.reject()
        contentItem: AppIcon {
            name: "close"
            size: 20
            color: "#757575"
        }
    }
    ToolButton {
        objectName: "holidayConfirm"
        implicitWidth: 40
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: root.tr.holidayCalendarConfirm
        onClicked: rowModel.confirm()
        contentItem: AppIcon {
            name: "check"
            size: 22
            color: "#2FBF71"
        }
    }
}
