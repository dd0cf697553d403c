// The office's documents dialog of one client, 480 wide: the intro, the
// title field, the file button, the visible-to-technician switch and the
// upload button (clientDocsUploading and disabled while busy); below a
// divider, the uploaded documents in a 240-high area, newest first, each
// with its visibility switch and its delete button (which asks first); a
// tap on a row opens the document. Close is the only action. Opened by
// showClientDocumentsDialog; layout only: every decision is the
// ClientDocumentsDialogModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.DocumentViews

Dialog {
    id: root

    required property ClientDocumentsDialogModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts
    readonly property alias deleteConfirmation: deleteConfirmation
    readonly property color orange: "#FF6B35"

    objectName: "clientDocumentsDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: viewModel.titleText
    Material.accent: AppTheme.navy

    header: Label {
        objectName: "clientDocumentsTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    ConfirmationDialog {
        id: deleteConfirmation
        objectName: "documentDeleteConfirmation"
        property var documentId
        texts: root.texts
        title: root.texts.clientDocsDeleteTitle
        destructive: true
        filledConfirm: true
        confirmColor: root.orange
        onAccepted: root.viewModel.deleteDocument(documentId)
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: 480
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "clientDocumentsContent"
            width: scroller.width
            spacing: 0

            Label {
                objectName: "clientDocsIntro"
                Layout.fillWidth: true
                text: root.texts.clientDocsIntro
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                color: "#757575"
            }
            TextField {
                objectName: "documentTitleField"
                Layout.fillWidth: true
                Layout.topMargin: 12
                placeholderText: root.texts.clientDocsTitleField
                text: root.viewModel.title
                selectByMouse: true
                enabled: !root.viewModel.busy
                onTextEdited: root.viewModel.title = text
            }
            DocumentFileButton {
                objectName: "documentFileButton"
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: root.viewModel.fileButtonText
                enabled: !root.viewModel.busy
                onClicked: root.viewModel.chooseFile()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 4
                Switch {
                    objectName: "documentVisibleSwitch"
                    checked: root.viewModel.visibleToTechnician
                    enabled: !root.viewModel.busy
                    Material.accent: root.orange
                    onToggled: root.viewModel.visibleToTechnician = checked
                }
                Label {
                    Layout.fillWidth: true
                    text: root.texts.clientDocsVisibleToTechnicianSwitch
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: AppTheme.onSurface
                }
            }
            UploadButton {
                objectName: "documentUpload"
                Layout.alignment: Qt.AlignRight
                iconName: "cloud_upload"
                text: root.texts.commonUpload
                busyText: root.texts.clientDocsUploading
                busy: root.viewModel.busy
                onClicked: root.viewModel.upload()
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 11
                implicitHeight: 1
                color: AppTheme.hairline
            }
            Label {
                Layout.fillWidth: true
                text: root.texts.clientDocsUploaded
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                font.weight: Font.Bold
                color: "#616161"
            }
            Item {
                objectName: "documentsArea"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 240

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.viewModel.listState === "loading"
                    running: visible
                }
                Label {
                    objectName: "documentsMessage"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width)
                    visible: root.viewModel.listState === "error" || root.viewModel.listState === "empty"
                    text: root.viewModel.listState === "error" ? root.viewModel.errorText : root.texts.clientDocsNone
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    color: root.viewModel.listState === "error" ? AppTheme.error : "#9E9E9E"
                }
                ListView {
                    objectName: "documentsList"
                    anchors.fill: parent
                    visible: root.viewModel.listState === "list"
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: root.viewModel.documents
                    delegate: ItemDelegate {
                        id: row
                        required property var model
                        objectName: "documentRow:" + model.id
                        width: ListView.view.width
                        padding: 6
                        leftPadding: 4
                        rightPadding: 0
                        onClicked: root.viewModel.open(model.id, root.contentItem)
                        contentItem: RowLayout {
                            spacing: 12
                            AppIcon {
                                name: row.model.icon
                                size: 22
                                color: AppTheme.navy
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    Layout.fillWidth: true
                                    text: row.model.title
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    color: AppTheme.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.model.fileName
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 12
                                    color: AppTheme.onSurfaceVariant
                                }
                            }
                            BusyIndicator {
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                                padding: 0
                                visible: row.model.opening
                                running: visible
                            }
                            Switch {
                                objectName: "documentRowSwitch"
                                checked: row.model.visibleToTechnician
                                Material.accent: root.orange
                                ToolTip.visible: hovered
                                ToolTip.delay: 600
                                ToolTip.text: root.texts.clientDocsVisibleToTechnician
                                onToggled: root.viewModel.setDocumentVisible(row.model.id, checked)
                            }
                            ToolButton {
                                objectName: "documentRowDelete"
                                implicitWidth: 36
                                onClicked: {
                                    deleteConfirmation.documentId = row.model.id;
                                    deleteConfirmation.message = root.viewModel.deleteBody(row.model.id);
                                    deleteConfirmation.open();
                                }
                                contentItem: AppIcon {
                                    name: "delete"
                                    size: 20
                                    color: "#EF5350"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "clientDocumentsClose"
            flat: true
            text: root.texts.commonClose
            onClicked: root.close()
        }
    }
}
