// The outlined button of the upload dialogs that picks the file: the
// upload-file icon and the picked file's name (or the prompt to choose one).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Button {
    id: root

    flat: true
    implicitHeight: 44
    background: Rectangle {
        radius: 8
        color: root.down ? AppTheme.withOpacity(AppTheme.navy, 0.06) : "transparent"
        border.width: 1
        border.color: AppTheme.outline
    }
    contentItem: RowLayout {
        spacing: 8
        AppIcon {
            name: "upload_file"
            size: 18
            color: AppTheme.navy
        }
        Label {
            objectName: "fileButtonText"
            Layout.fillWidth: true
            text: root.text
            font: AppTheme.labelLarge
            color: AppTheme.navy
            elide: Text.ElideMiddle
        }
    }
}
