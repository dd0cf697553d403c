// The upload dialog of a certification badge, 380 wide, that a tap outside
// does not close: the title field, the choose button (its text tells whether
// an image is chosen) with the hint below, then Cancel and Upload. While the
// upload runs both actions and the choose button are disabled and Upload
// shows a small spinner. A stored badge closes the dialog; a failure keeps
// it open with its inputs. Layout only: every decision is the
// CertificationUploadDialogModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

Dialog {
    id: root

    required property CertificationUploadDialogModel viewModel
    readonly property var tr: viewModel.tr

    objectName: "certificationUploadDialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(380 + leftPadding + rightPadding, parent ? parent.width - 32 : 428)
    title: tr.certificationsNew
    Material.accent: AppTheme.navy

    // The dialog and its model go once it has closed.
    onClosed: destroy()
    Component.onDestruction: viewModel.dispose()

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    contentItem: ColumnLayout {
        objectName: "certificationUploadContent"
        spacing: 12

        TextField {
            objectName: "certificationTitleField"
            Layout.fillWidth: true
            placeholderText: root.tr.certificationsTitleField
            text: root.viewModel.title
            selectByMouse: true
            onTextEdited: root.viewModel.title = text
        }
        Button {
            objectName: "certificationChooseImage"
            Layout.fillWidth: true
            flat: true
            enabled: !root.viewModel.uploading
            Material.foreground: AppTheme.navy
            onClicked: root.viewModel.chooseImage()
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: parent.down ? AppTheme.withOpacity(AppTheme.navy, 0.08) : "transparent"
                border.color: AppTheme.outline
                opacity: parent.enabled ? 1 : 0.5
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    name: "upload"
                    size: 18
                    color: AppTheme.navy
                }
                Label {
                    objectName: "certificationChooseText"
                    Layout.fillWidth: true
                    text: root.viewModel.chooseText
                    font: AppTheme.labelLarge
                    color: AppTheme.navy
                    elide: Text.ElideRight
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.certificationsImageHint
            font.pixelSize: AppTheme.bodySmall.pixelSize
            font.italic: true
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "certificationCancel"
            flat: true
            text: root.tr.commonCancel
            enabled: !root.viewModel.uploading
            onClicked: root.close()
        }
        Button {
            objectName: "certificationUpload"
            highlighted: true
            enabled: !root.viewModel.uploading
            Material.background: AppTheme.navy
            onClicked: root.viewModel.upload()
            contentItem: Item {
                implicitWidth: Math.max(uploadText.implicitWidth, 18)
                implicitHeight: uploadText.implicitHeight
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: root.viewModel.uploading
                    running: visible
                    padding: 0
                    Material.accent: "white"
                }
                Label {
                    id: uploadText
                    anchors.centerIn: parent
                    visible: !root.viewModel.uploading
                    text: root.tr.commonUpload
                    font: AppTheme.labelLarge
                    color: "white"
                }
            }
        }
    }
}
