// The upload dialog of a safety sheet, 420 wide: the title field and the
// file button (the picked file's name, or docsChooseFile), then Cancel and
// Upload, which shows a progress circle and is disabled while the upload
// runs. A stored sheet closes the dialog; a failure keeps it open with its
// inputs. Layout only: every decision is the
// MaterialSafetySheetUploadDialogModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.DocumentViews
import Vantoro.Documents

Dialog {
    id: root

    required property MaterialSafetySheetUploadDialogModel viewModel
    property var texts

    objectName: "sheetUploadDialog"
    modal: true
    closePolicy: viewModel.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420 + leftPadding + rightPadding, parent ? parent.width - 32 : 468)
    title: texts.sdsNewTitle
    Material.accent: AppTheme.navy

    // The dialog and its model go once it has closed.
    onClosed: destroy()
    Component.onDestruction: viewModel.dispose()

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    contentItem: ColumnLayout {
        objectName: "sheetUploadContent"
        spacing: 12

        TextField {
            objectName: "sheetTitleField"
            Layout.fillWidth: true
            placeholderText: root.texts.sdsTitleField
            text: root.viewModel.title
            selectByMouse: true
            onTextEdited: root.viewModel.title = text
        }
        DocumentFileButton {
            objectName: "sheetFileButton"
            Layout.fillWidth: true
            text: root.viewModel.fileButtonText
            enabled: !root.viewModel.busy
            onClicked: root.viewModel.chooseFile()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "sheetCancel"
            flat: true
            text: root.texts.commonCancel
            enabled: !root.viewModel.busy
            onClicked: root.close()
        }
        UploadButton {
            objectName: "sheetUpload"
            iconName: "upload_file"
            text: root.texts.commonUpload
            busy: root.viewModel.busy
            onClicked: root.viewModel.upload()
        }
    }
}
