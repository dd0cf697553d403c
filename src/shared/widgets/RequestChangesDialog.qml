// The request-changes dialog of an approval card or a campaign review: one
// multi-line field for what to fix, Cancel and the confirming button. Confirm
// emits confirmed() with the text as typed (the view model trims it and puts
// the default note in place of a blank one); Cancel, Escape and a tap outside
// write nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme

Dialog {
    id: root

    property var texts
    signal confirmed(string note)

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(460, parent ? parent.width - 32 : 460)
    title: texts ? texts.commonRequestChangesTitle : ""
    onAboutToShow: note.text = ""
    onAccepted: root.confirmed(note.text)

    contentItem: ColumnLayout {
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: root.texts ? root.texts.commonWhatToFix : ""
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        ScrollView {
            Layout.fillWidth: true
            // At most three lines show; more scroll.
            Layout.preferredHeight: Math.min(note.implicitHeight, 3 * note.font.pixelSize * 1.5 + note.topPadding
                                             + note.bottomPadding)
            TextArea {
                id: note
                objectName: "requestChangesNote"
                wrapMode: TextArea.Wrap
                font: AppTheme.bodyLarge
                selectByMouse: true
                background: Rectangle {
                    radius: 4
                    border.width: note.activeFocus ? 2 : 1
                    border.color: note.activeFocus ? AppTheme.navy : AppTheme.outline
                    color: "transparent"
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "requestChangesCancel"
            flat: true
            text: root.texts ? root.texts.commonCancel : ""
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "requestChangesConfirm"
            flat: true
            text: root.texts ? root.texts.commonRequestChangesConfirm : ""
            Material.foreground: AppTheme.error
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
