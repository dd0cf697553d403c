// A labelled text input of the company settings cards: the label in small
// letters above an outlined box, an optional suffix ("%") at its end.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme

ColumnLayout {
    id: root

    property string label
    property string suffix
    property alias text: input.text
    property alias input: input
    property alias inputMethodHints: input.inputMethodHints
    // The user changed the text (not a binding).
    signal edited(string text)
    signal accepted()

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: root.label
        font: AppTheme.labelMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    TextField {
        id: input
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        rightPadding: suffixLabel.visible ? suffixLabel.implicitWidth + 20 : 12
        leftPadding: 12
        topPadding: 10
        bottomPadding: 10
        font.pixelSize: 15
        selectByMouse: true
        Material.accent: AppTheme.navy
        background: Rectangle {
            implicitHeight: 44
            radius: 8
            color: input.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.04)
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? AppTheme.navy : AppTheme.outline
        }
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()

        Label {
            id: suffixLabel
            visible: root.suffix !== ""
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.suffix
            color: AppTheme.onSurfaceVariant
        }
    }
}
