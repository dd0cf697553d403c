// One approved report of the archive: a document icon, the report's date in
// bold over the technician, the view button (the report's preview page) and
// the red delete button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

RowLayout {
    id: root

    // {id, dateText, technicianText}
    property var report
    property var texts
    signal viewClicked()
    signal deleteClicked()

    spacing: 12

    AppIcon {
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        name: "description"
        size: 22
        color: AppTheme.navy
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Label {
            objectName: "reportDate"
            Layout.fillWidth: true
            text: root.report.dateText
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            font.bold: true
            color: AppTheme.onSurface
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: root.report.technicianText
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }
    ToolButton {
        objectName: "reportView"
        contentItem: AppIcon { name: "visibility"; size: 22; color: AppTheme.navy }
        ToolTip.visible: hovered
        ToolTip.text: root.texts.commonView
        onClicked: root.viewClicked()
    }
    ToolButton {
        objectName: "reportDelete"
        contentItem: AppIcon { name: "delete"; size: 22; color: AppTheme.error }
        ToolTip.visible: hovered
        ToolTip.text: root.texts.commonDelete
        onClicked: root.deleteClicked()
    }
}
