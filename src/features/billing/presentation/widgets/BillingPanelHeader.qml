// The heading row of the billing panel: an orange receipt icon and the
// count of waiting items in bold.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Widgets

RowLayout {
    id: root

    property string text

    spacing: 8
    AppIcon {
        name: "receipt_long"
        size: 18
        color: "#FF6B35"
    }
    Label {
        objectName: "billingPanelHeaderText"
        Layout.fillWidth: true
        text: root.text
        font.weight: Font.Bold
        wrapMode: Text.WordWrap
    }
}
