// An extended floating action button: an icon and a label on the navy pill,
// raised above the page.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme

RoundButton {
    id: root

    property string iconName
    // The label's object name, for a page that refers to it.
    property string labelName

    highlighted: true
    radius: 16
    Material.background: AppTheme.navy
    Material.elevation: 6
    implicitHeight: 56
    leftPadding: 16
    rightPadding: 20

    contentItem: RowLayout {
        spacing: 8
        AppIcon {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            name: root.iconName
            size: 22
            color: "white"
        }
        Label {
            objectName: root.labelName
            text: root.text
            font: AppTheme.labelLarge
            color: "white"
        }
    }
}
