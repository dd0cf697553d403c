// The operator's upload of a new installer, a dialog that a tap outside does
// not close: the platform drop-down, the version, the notes (up to two
// lines) and the file button with a paper clip showing the picked file, in
// a scrolling column 420 wide; the error of a failed pick or upload in red
// below; then Cancel and Upload. While the upload runs the file button and
// both actions are disabled and Upload shows a small spinner. Layout only:
// every decision is the ReleaseUploadDialogModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

Dialog {
    id: root

    required property ReleaseUploadDialogModel viewModel
    readonly property var tr: viewModel.tr

    objectName: "releaseUploadDialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 32 : 468)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    title: tr.releasesUploadNew
    Material.accent: AppTheme.navy

    // The dialog and its model go once it has closed.
    onClosed: destroy()
    Component.onDestruction: viewModel.dispose()

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    contentItem: Flickable {
        objectName: "releaseUploadContent"
        implicitHeight: fields.implicitHeight
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: 12

            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: -8
                text: root.tr.releasesPlatform
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ComboBox {
                objectName: "releasePlatform"
                Layout.fillWidth: true
                model: root.viewModel.platforms
                currentIndex: root.viewModel.platformIndex
                enabled: !root.viewModel.uploading
                onActivated: index => root.viewModel.platformIndex = index
                Accessible.name: root.tr.releasesPlatform
            }
            TextField {
                objectName: "releaseVersionField"
                Layout.fillWidth: true
                placeholderText: root.tr.releasesVersionField
                text: root.viewModel.version
                selectByMouse: true
                enabled: !root.viewModel.uploading
                onTextEdited: root.viewModel.version = text
            }
            TextArea {
                objectName: "releaseNotesField"
                Layout.fillWidth: true
                // Two lines of text at most; more scrolls inside.
                Layout.maximumHeight: 2 * font.pixelSize * 1.5 + topPadding + bottomPadding
                placeholderText: root.tr.commonNotesOptional
                text: root.viewModel.notes
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                enabled: !root.viewModel.uploading
                onTextChanged: root.viewModel.notes = text
            }
            Button {
                objectName: "releaseChooseFile"
                Layout.fillWidth: true
                flat: true
                enabled: !root.viewModel.uploading
                Material.foreground: AppTheme.navy
                onClicked: root.viewModel.chooseFile()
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
                        name: "attach_file"
                        size: 18
                        color: AppTheme.navy
                    }
                    Label {
                        objectName: "releaseFileText"
                        Layout.fillWidth: true
                        text: root.viewModel.fileText
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                        elide: Text.ElideMiddle
                    }
                }
            }
            Label {
                objectName: "releaseUploadError"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.viewModel.errorText
                font: AppTheme.bodySmall
                color: AppTheme.error
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "releaseUploadCancel"
            flat: true
            text: root.tr.commonCancel
            enabled: !root.viewModel.uploading
            onClicked: root.close()
        }
        Button {
            objectName: "releaseUploadConfirm"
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
