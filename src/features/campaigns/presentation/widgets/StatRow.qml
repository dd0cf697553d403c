// One figure of a review page: the label at the left in grey, the value at
// the right in bold.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

RowLayout {
    id: root

    property string label
    property string value

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: root.label
        color: AppTheme.onSurfaceVariant
        font: AppTheme.bodyMedium
        wrapMode: Text.WordWrap
    }
    Label {
        objectName: "statValue"
        Layout.maximumWidth: root.width / 2
        text: root.value
        color: AppTheme.onSurface
        font.pixelSize: AppTheme.bodyMedium.pixelSize
        font.bold: true
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
    }
}
