// The office's safety sheets section: the title bar, centred under 1,400
// the list's state or a tile per sheet, newest first (avatar, title, file
// name and upload date, the delete button), and the floating button that
// opens the upload dialog. A tap on a tile opens the sheet; the delete
// button asks first. Layout only: every decision is the
// OfficeMaterialSafetySheetsViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Documents

Item {
    id: root

    required property OfficeMaterialSafetySheetsViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias deleteConfirmation: deleteConfirmation

    objectName: "officeSafetySheetsScreen"

    function openUploadDialog() {
        uploadComponent.createObject(root, { viewModel: root.viewModel.createUploadDialog() }).open();
    }

    // One sheet: a tap opens it, the delete button asks first.
    component SheetTile: DocumentCard {
        id: tile
        required property var sheet
        objectName: "sheetTile:" + sheet.id
        iconName: sheet.icon
        title: sheet.title
        subtitle: sheet.subtitle
        opening: sheet.opening
        onClicked: root.viewModel.open(sheet.id, root)
        trailing: ToolButton {
            objectName: "sheetDelete"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: root.tr.sdsDelete
            onClicked: {
                deleteConfirmation.sheetId = tile.sheet.id;
                deleteConfirmation.message = root.viewModel.deleteBody(tile.sheet.id);
                deleteConfirmation.open();
            }
            contentItem: AppIcon {
                name: "delete"
                size: 22
                color: AppTheme.accentOrange
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.sectionSafetyDataSheets
        }
        MaxWidthContent {
            Layout.fillWidth: true
            Layout.fillHeight: true

            DocumentListState {
                anchors.fill: parent
                listState: root.viewModel.state
                errorText: root.viewModel.errorText
                emptyText: root.viewModel.emptyText
                emptyIcon: "health_and_safety"
            }
            ListView {
                objectName: "sheetsList"
                anchors.fill: parent
                visible: root.viewModel.state === "list"
                topMargin: 16
                bottomMargin: 88
                spacing: 10
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: root.viewModel.sheets
                delegate: SheetTile {
                    required property var model
                    sheet: model
                    x: 16
                    width: ListView.view.width - 32
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "newSheetButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "upload_file"
        text: root.tr.sdsNew
        onClicked: root.openUploadDialog()
    }

    ConfirmationDialog {
        id: deleteConfirmation
        objectName: "sheetDeleteConfirmation"
        property var sheetId
        texts: root.tr
        title: root.tr.sdsDeleteTitle
        destructive: true
        filledConfirm: true
        confirmColor: AppTheme.accentOrange
        onAccepted: root.viewModel.deleteSheet(sheetId)
    }

    Component {
        id: uploadComponent
        MaterialSafetySheetUploadDialog {
            texts: root.tr
        }
    }
}
