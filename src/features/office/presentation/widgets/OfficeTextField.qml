// A text input of the office's forms: an outlined, rounded box with its
// label in small letters at the top (wrapping, so a long label shows whole
// and the box grows) and the hint in the empty input below it. An optional
// icon stands before the text and an optional button at the end (the
// password's eye).
//
//   OfficeTextField {
//       label: texts.commonEmailLogin
//       leadingIcon: "mail"
//       text: initialText
//   }
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

TextField {
    id: root

    property string label
    property string hint
    // Icon names of the icon font ("" for none).
    property string leadingIcon
    property string trailingIcon
    readonly property alias trailingButton: trailing
    readonly property alias labelItem: floatingLabel
    signal trailingClicked()

    implicitWidth: 200
    implicitHeight: Math.max(56, topPadding + Math.max(contentHeight, hintLabel.visible ? hintLabel.implicitHeight : 0)
                                 + bottomPadding)
    leftPadding: leadingIcon !== "" ? 44 : 14
    rightPadding: trailingIcon !== "" ? 48 : 14
    topPadding: floatingLabel.implicitHeight + 8
    bottomPadding: 8
    font.pixelSize: 15
    color: AppTheme.onSurface
    // The hint is a label of its own, which wraps where the style's would be cut.
    placeholderText: ""
    Material.accent: AppTheme.navy

    background: Rectangle {
        radius: 8
        color: root.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.04)
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? AppTheme.navy : AppTheme.outline
    }

    AppIcon {
        visible: root.leadingIcon !== ""
        x: 12
        y: root.topPadding + (root.height - root.topPadding - root.bottomPadding - height) / 2
        name: root.leadingIcon
        size: 22
        color: AppTheme.onSurfaceVariant
    }

    Label {
        id: floatingLabel
        x: root.leftPadding
        width: root.width - root.leftPadding - root.rightPadding
        y: 6
        text: root.label
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        font.capitalization: Font.MixedCase
        color: root.activeFocus ? AppTheme.navy : AppTheme.onSurfaceVariant
    }

    Label {
        id: hintLabel
        objectName: root.objectName !== "" ? root.objectName + "Hint" : ""
        visible: root.hint !== "" && root.length === 0 && root.preeditText === ""
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        text: root.hint
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        color: AppTheme.withOpacity(AppTheme.onSurfaceVariant, 0.7)
    }

    ToolButton {
        id: trailing
        objectName: root.objectName !== "" ? root.objectName + "Trailing" : ""
        visible: root.trailingIcon !== ""
        anchors.right: parent.right
        anchors.rightMargin: 2
        y: root.topPadding + (root.height - root.topPadding - root.bottomPadding - height) / 2
        focusPolicy: Qt.NoFocus
        onClicked: root.trailingClicked()
        contentItem: AppIcon {
            name: root.trailingIcon
            size: 22
            color: AppTheme.onSurfaceVariant
        }
    }
}
