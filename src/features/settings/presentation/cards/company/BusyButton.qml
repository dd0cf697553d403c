// The action button of a company settings card: filled (or outlined) with an
// optional icon; while `busy` it is disabled and shows a small spinner
// before its text.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Button {
    id: root

    property bool busy: false
    property string iconName
    property bool outlined: false
    property color tone: AppTheme.navy

    enabled: !busy
    highlighted: !outlined
    flat: outlined
    Material.background: outlined ? "transparent" : tone
    Material.foreground: outlined ? tone : "white"
    leftPadding: 16
    rightPadding: 16

    background: Rectangle {
        implicitHeight: 40
        implicitWidth: 64
        radius: AppTheme.buttonRadius
        color: root.outlined ? "transparent"
                             : (root.enabled ? root.tone : AppTheme.withOpacity(AppTheme.onSurface, 0.12))
        border.width: root.outlined ? 1 : 0
        border.color: root.enabled ? root.tone : AppTheme.withOpacity(AppTheme.onSurface, 0.12)
    }

    contentItem: RowLayout {
        spacing: 8
        BusyIndicator {
            objectName: root.objectName + "Spinner"
            visible: root.busy
            running: root.busy
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Material.accent: root.outlined ? root.tone : AppTheme.onSurfaceVariant
        }
        AppIcon {
            visible: !root.busy && root.iconName !== ""
            name: root.iconName
            size: 18
            color: label.color
        }
        Label {
            id: label
            Layout.fillWidth: true
            text: root.text
            font: AppTheme.labelLarge
            elide: Text.ElideRight
            color: !root.enabled ? AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                                 : (root.outlined ? root.tone : "white")
        }
    }
}
