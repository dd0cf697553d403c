// One deadline chip of a vehicle card: an icon and "<label>: <date>" (or
// "<label>: not set"), at most 220 wide, coloured by its state (grey, red,
// orange or green), which the view model works out. A text too long for the
// width goes on a second line rather than losing its date; only beyond two
// lines is it cut with an ellipsis.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    property string text
    // "notSet", "expired", "dueSoon" or "ok".
    property string deadlineState: "notSet"

    readonly property var looks: ({
        notSet: { background: "#EEEEEE", foreground: "#616161", icon: "help_outline" },
        expired: { background: "#FFEBEE", foreground: "#C62828", icon: "error" },
        dueSoon: { background: "#FFF3E0", foreground: "#E65100", icon: "warning" },
        ok: { background: "#E8F5E9", foreground: "#2E7D32", icon: "check_circle" }
    })
    readonly property var look: looks[deadlineState] || looks.notSet
    readonly property color foreground: look.foreground
    readonly property real textSpace: 220 - 20 - 16 - 6

    width: Math.min(220, label.implicitWidth + 20 + 16 + 6)
    height: Math.max(32, label.height + 12)
    radius: 8
    color: look.background

    AppIcon {
        objectName: "deadlineChipIcon"
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        name: root.look.icon
        size: 16
        color: root.foreground
    }
    Label {
        id: label
        objectName: "deadlineChipText"
        anchors.verticalCenter: parent.verticalCenter
        x: 32
        width: Math.min(implicitWidth, root.textSpace)
        text: root.text
        color: root.foreground
        font.pixelSize: AppTheme.labelMedium.pixelSize
        font.bold: true
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: 2
    }
}
