// A date field of the technician and vehicle forms: its label above a box
// with the date (or the not-set text) and a calendar icon; a tap asks for
// the picker. An optional clear button follows the box.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    property string label
    property string text
    property bool clearable: false
    property string clearTooltip
    signal pickRequested()
    signal clearRequested()

    spacing: 2

    Label {
        Layout.fillWidth: true
        text: root.label
        font: AppTheme.labelMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        AbstractButton {
            id: box
            objectName: "dateFieldBox"
            Layout.fillWidth: true
            implicitHeight: 44
            onClicked: root.pickRequested()
            background: Rectangle {
                radius: 4
                color: box.hovered ? AppTheme.withOpacity(AppTheme.navy, 0.04) : "transparent"
                border.width: 1
                border.color: AppTheme.outlineVariant
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    Layout.leftMargin: 8
                    name: "calendar_today"
                    size: 18
                    color: AppTheme.navy
                }
                Label {
                    objectName: "dateFieldText"
                    Layout.fillWidth: true
                    text: root.text
                    font: AppTheme.bodyLarge
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                }
            }
        }
        ToolButton {
            objectName: "dateFieldClear"
            visible: root.clearable
            contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.onSurfaceVariant }
            ToolTip.visible: hovered
            ToolTip.text: root.clearTooltip
            onClicked: root.clearRequested()
        }
    }
}
