// The round avatar of a document or safety sheet: its file-type icon in navy
// on navy at 8 % opacity; with `unread`, the orange dot with a white border
// over its top-right corner.
import QtQuick
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    property string iconName
    property bool unread: false

    implicitWidth: 40
    implicitHeight: 40
    radius: width / 2
    color: AppTheme.withOpacity(AppTheme.navy, 0.08)

    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 22
        color: AppTheme.navy
    }
    Rectangle {
        objectName: "unreadDot"
        visible: root.unread
        width: 12
        height: 12
        radius: 6
        x: root.width - width + 2
        y: -2
        color: AppTheme.accentOrange
        border.width: 2
        border.color: "white"
    }
}
