// A notice of the attendance views with one button that closes it: the
// wrong-place dialog of the clock actions and the receipt reminder of the
// close-out sheet. The texts come from the view model's request; closed()
// follows the button, Escape and a tap outside alike.
//
//   AttendanceNoticeDialog {
//       id: notice
//       onClosed: viewModel.wrongPlaceDialogClosed()
//   }
//   ... notice.show(title, message, buttonText)
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme

Dialog {
    id: root

    property string message
    property string buttonText

    function show(title, message, buttonText) {
        root.title = title;
        root.message = message;
        root.buttonText = buttonText;
        root.open();
    }

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    // Above a sheet that asked for it.
    z: 1

    // The title wraps rather than being cut on a narrow phone.
    header: Label {
        objectName: "noticeTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
        font.pixelSize: 20
        font.weight: Font.Medium
        color: AppTheme.onSurface
    }

    contentItem: Label {
        objectName: "noticeMessage"
        text: root.message
        wrapMode: Text.WordWrap
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "noticeButton"
            flat: true
            text: root.buttonText
            Material.foreground: AppTheme.navy
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
