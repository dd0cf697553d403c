// One client's group of the report archive: a card whose header (title and
// the count of all its reports, whatever the period) opens and closes it;
// open, the period filter over the rows of the period, or the grey "none in
// this period" text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

PremiumCard {
    id: root

    // One entry of InterventionReportsViewModel.groups.
    required property var group
    property var texts
    signal toggled()
    signal pickFrom()
    signal pickTo()
    signal cleared()
    signal viewClicked(var reportId, Item row)
    signal deleteClicked(var reportId)

    padding: 0
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        AbstractButton {
            id: header
            objectName: "groupHeader"
            width: parent.width
            implicitHeight: headerRow.implicitHeight + 24
            onClicked: root.toggled()
            background: Item {}
            contentItem: RowLayout {
                id: headerRow
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    spacing: 2
                    Label {
                        objectName: "groupTitle"
                        Layout.fillWidth: true
                        text: root.group.title
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.bold: true
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "groupCount"
                        Layout.fillWidth: true
                        text: root.group.countText
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
                AppIcon {
                    Layout.rightMargin: 16
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    name: root.group.expanded ? "expand_less" : "expand_more"
                    size: 24
                    color: AppTheme.onSurfaceVariant
                }
            }
        }

        ColumnLayout {
            objectName: "groupBody"
            visible: root.group.expanded
            x: 16
            width: parent.width - 32
            spacing: 8

            PeriodFilterRow {
                Layout.fillWidth: true
                group: root.group
                texts: root.texts
                onPickFrom: root.pickFrom()
                onPickTo: root.pickTo()
                onCleared: root.cleared()
            }
            Label {
                objectName: "groupNoneInPeriod"
                visible: root.group.noneInPeriod
                Layout.fillWidth: true
                text: root.texts.reportsNoneInPeriod
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.group.rows
                ReportRow {
                    id: reportRow
                    required property var modelData
                    objectName: "reportRow:" + modelData.id
                    Layout.fillWidth: true
                    report: modelData
                    texts: root.texts
                    onViewClicked: root.viewClicked(modelData.id, reportRow)
                    onDeleteClicked: root.deleteClicked(modelData.id)
                }
            }
            Item { Layout.preferredHeight: 4 }
        }
    }
}
