// A text input on a frosted glass card (the login and the sign-up): a rounded, lightly filled
// box whose label sits in the middle while the input is empty and
// unfocused, and moves to the top edge otherwise; an optional button at the
// end (the password's eye).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

TextField {
    id: root

    property string label
    // The icon of the button at the end ("" for none).
    property string trailingIcon
    readonly property alias trailingButton: trailing
    readonly property alias labelItem: floatingLabel
    signal trailingClicked()

    readonly property bool raised: activeFocus || text.length > 0

    implicitHeight: 58
    leftPadding: 16
    rightPadding: trailingIcon !== "" ? 52 : 16
    topPadding: 24
    bottomPadding: 8
    color: "white"
    selectionColor: AppTheme.withOpacity(AppTheme.accentOrange, 0.45)
    selectedTextColor: "white"
    placeholderText: ""
    font.pixelSize: 16
    Material.accent: AppTheme.accentOrange

    background: Rectangle {
        radius: 14
        color: AppTheme.withOpacity("white", root.activeFocus ? 0.10 : 0.06)
        border.width: root.activeFocus ? 1.5 : 1
        border.color: root.activeFocus ? AppTheme.accentOrange : AppTheme.withOpacity("white", 0.18)
    }

    Label {
        id: floatingLabel
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        y: root.raised ? 7 : (root.height - height) / 2
        text: root.label
        elide: Text.ElideRight
        font.pixelSize: root.raised ? 12 : 16
        font.capitalization: Font.MixedCase // whatever the input's own text shows
        color: root.activeFocus ? AppTheme.accentOrange : AppTheme.mutedOnDark
        Behavior on y { NumberAnimation { duration: 120 } }
        Behavior on font.pixelSize { NumberAnimation { duration: 120 } }
    }

    ToolButton {
        id: trailing
        visible: root.trailingIcon !== ""
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        onClicked: root.trailingClicked()
        contentItem: AppIcon {
            name: root.trailingIcon
            size: 22
            color: AppTheme.mutedOnDark
        }
    }
}
