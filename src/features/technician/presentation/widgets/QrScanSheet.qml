// The QR unlock sheet of a station: the scanner icon and qrScanTitle; the
// scanner's area (full width, 260 high, rounded) with the camera's live
// preview where the device has a camera (else qrScanNoCamera) and the
// button that reads a picture of the code; the expected station; and
// Cancel. A field to type the code exists only under the development
// setting. The sheet closes by itself once a code was taken; any other way
// of closing gives none. The decisions are the QrScanSheetViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

ModalBottomSheet {
    id: root

    property QrScanSheetViewModel viewModel

    // Opens the sheet for this view model.
    function show(sheet) {
        root.viewModel = sheet;
        if (typedEntry.item)
            typedEntry.item.clear();
        root.open();
    }

    onViewModelChanged: if (!root.viewModel && root.opened) root.close()
    onClosed: {
        if (root.viewModel)
            root.viewModel.sheetClosed();
        root.viewModel = null;
    }

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        spacing: 10
        AppIcon { name: "qr_code_scanner"; size: 26; color: AppTheme.navy }
        Label {
            objectName: "qrScanTitle"
            Layout.fillWidth: true
            text: root.viewModel ? root.viewModel.tr.qrScanTitle : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 17
            font.bold: true
            color: AppTheme.navy
        }
    }

    Rectangle {
        objectName: "qrScannerArea"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.preferredHeight: 260
        radius: 16
        color: "#1E2633"
        clip: true

        readonly property bool hasCamera: root.viewModel !== null && root.viewModel.cameraAvailable

        Loader {
            objectName: "qrCameraPreview"
            anchors.fill: parent
            active: parent.hasCamera && root.opened
            sourceComponent: VideoOutput {
                id: preview
                fillMode: VideoOutput.PreserveAspectCrop
                Component.onCompleted: root.viewModel.attachPreview(preview.videoSink)
            }
        }

        ColumnLayout {
            // Over the preview at its foot, or in the middle of the area.
            anchors.centerIn: parent.hasCamera ? undefined : parent
            anchors.horizontalCenter: parent.hasCamera ? parent.horizontalCenter : undefined
            anchors.bottom: parent.hasCamera ? parent.bottom : undefined
            anchors.bottomMargin: 12
            width: parent.width - 40
            spacing: 14

            Label {
                objectName: "qrNoCamera"
                Layout.fillWidth: true
                visible: root.viewModel !== null && !root.viewModel.cameraAvailable
                text: root.viewModel ? root.viewModel.tr.qrScanNoCamera : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.mutedOnDark
                font.pixelSize: 13
            }
            Button {
                id: chooseImage
                objectName: "qrChooseImage"
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: parent.width
                enabled: root.viewModel !== null && !root.viewModel.busy
                highlighted: true
                Material.accent: AppTheme.accentOrange
                onClicked: root.viewModel.chooseImage()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "image"; size: 20; color: "white" }
                    Label {
                        Layout.fillWidth: true
                        text: root.viewModel ? root.viewModel.tr.certificationsChooseImage : ""
                        elide: Text.ElideRight
                        font: AppTheme.labelLarge
                        color: "white"
                    }
                }
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 32
                Layout.preferredWidth: 32
                visible: running
                running: root.viewModel !== null && root.viewModel.busy
                Material.accent: "white"
            }
            Label {
                objectName: "qrUnreadable"
                Layout.fillWidth: true
                visible: root.viewModel !== null && root.viewModel.unreadable
                text: root.viewModel ? root.viewModel.tr.qrScanNoCode : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "#FFCC80"
                font.pixelSize: 13
            }
            // Development setting only: otherwise the field does not exist.
            Loader {
                id: typedEntry
                Layout.fillWidth: true
                active: root.viewModel !== null && root.viewModel.typedEntryEnabled
                sourceComponent: ColumnLayout {
                    function clear() { codeField.text = ""; }
                    spacing: 2
                    Label {
                        objectName: "qrCodeLabel"
                        Layout.fillWidth: true
                        text: root.viewModel ? root.viewModel.tr.qrTypedCode : ""
                        elide: Text.ElideRight
                        color: AppTheme.mutedOnDark
                        font.pixelSize: 12
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            id: codeField
                            objectName: "qrCodeField"
                            Layout.fillWidth: true
                            color: "white"
                            Material.accent: AppTheme.accentOrange
                            onAccepted: root.viewModel.submitCode(text)
                        }
                        Button {
                            objectName: "qrConfirmCode"
                            flat: true
                            Material.foreground: "white"
                            text: root.viewModel ? root.viewModel.tr.commonConfirm : ""
                            onClicked: root.viewModel.submitCode(codeField.text)
                        }
                    }
                }
            }
        }
    }

    Label {
        objectName: "qrExpected"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        text: root.viewModel ? root.viewModel.expectedText : ""
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        color: AppTheme.onSurface
    }

    Button {
        objectName: "qrCancel"
        Layout.alignment: Qt.AlignRight
        Layout.rightMargin: 12
        Layout.bottomMargin: 8
        flat: true
        Material.foreground: AppTheme.navy
        text: root.viewModel ? root.viewModel.tr.commonCancel : ""
        onClicked: root.close()
    }
}
