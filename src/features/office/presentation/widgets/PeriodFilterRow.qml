// The period filter of one group of the report archive: the From and To
// fields ("-" for an open side), each opening the date picker, and a clear
// button while a side is set (below the fields where the row is narrow). It
// reports the picked day; the view model keeps the period.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

GridLayout {
    id: root

    // The group's entry of InterventionReportsViewModel.groups.
    property var group
    property var texts
    signal pickFrom()
    signal pickTo()
    signal cleared()

    columns: width >= 360 ? 3 : 2
    columnSpacing: 8
    rowSpacing: 4

    FormDateField {
        objectName: "periodFrom"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: root.texts.commonFrom
        text: root.group.fromText
        onPickRequested: root.pickFrom()
    }
    FormDateField {
        objectName: "periodTo"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        label: root.texts.commonTo
        text: root.group.toText
        onPickRequested: root.pickTo()
    }
    ToolButton {
        objectName: "periodClear"
        Layout.alignment: Qt.AlignBottom | Qt.AlignRight
        Layout.columnSpan: root.columns === 3 ? 1 : 2
        visible: root.group.hasPeriod
        contentItem: AppIcon { name: "filter_alt_off"; size: 20; color: AppTheme.onSurfaceVariant }
        ToolTip.visible: hovered
        ToolTip.text: root.texts.reportsClearFilter
        onClicked: root.cleared()
    }
}
