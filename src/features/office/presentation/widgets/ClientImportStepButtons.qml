// The two equally wide buttons at the foot of the client import's mapping
// and review steps: the outlined way back and the filled way on, whose text
// wraps where the window is narrow; while `busy` the way on shows a small
// progress indicator instead of its text.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme

RowLayout {
    id: root

    property string backText
    property string nextText
    property bool backEnabled: true
    property bool nextEnabled: true
    property bool busy: false
    property string backName: "stepBack"
    property string nextName: "stepNext"
    signal back()
    signal next()

    spacing: 12

    Button {
        objectName: root.backName
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        enabled: root.backEnabled
        flat: true
        Material.foreground: AppTheme.navy
        // As high as the filled button's Material background.
        background: Rectangle {
            implicitHeight: 36
            radius: AppTheme.buttonRadius
            color: "transparent"
            border.width: 1
            border.color: root.backEnabled ? AppTheme.outline : AppTheme.outlineVariant
        }
        contentItem: Label {
            text: root.backText
            font: AppTheme.labelLarge
            color: root.backEnabled ? AppTheme.navy : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: root.back()
    }
    Button {
        objectName: root.nextName
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        enabled: root.nextEnabled
        highlighted: true
        Material.accent: AppTheme.navy
        contentItem: Item {
            implicitWidth: nextLabel.implicitWidth
            implicitHeight: Math.max(nextLabel.implicitHeight, 20)
            Label {
                id: nextLabel
                anchors.fill: parent
                visible: !root.busy
                text: root.nextText
                font: AppTheme.labelLarge
                color: root.nextEnabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            BusyIndicator {
                objectName: root.nextName + "Progress"
                anchors.centerIn: parent
                width: 20
                height: 20
                padding: 0
                visible: root.busy
                running: visible
                Material.accent: AppTheme.navy
            }
        }
        onClicked: root.next()
    }
}
