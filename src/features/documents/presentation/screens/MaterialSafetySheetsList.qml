// The company's safety sheets to read (the client portal's tab and the
// technician's safety section): centred under 1,400, the list's state or a
// card per sheet, newest first, with its avatar, its title, its file name
// and a chevron; a tap opens the sheet. Layout only: every decision is the
// MaterialSafetySheetsListViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Documents

Item {
    id: root

    required property MaterialSafetySheetsListViewModel viewModel

    objectName: "materialSafetySheetsList"

    MaxWidthContent {
        anchors.fill: parent

        DocumentListState {
            anchors.fill: parent
            listState: root.viewModel.state
            errorText: root.viewModel.errorText
            emptyText: root.viewModel.emptyText
            emptyIcon: "health_and_safety"
        }
        ListView {
            anchors.fill: parent
            visible: root.viewModel.state === "list"
            topMargin: 16
            bottomMargin: 16
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: root.viewModel.sheets
            delegate: DocumentCard {
                required property var model
                objectName: "sheetCard:" + model.id
                x: 16
                width: ListView.view.width - 32
                iconName: model.icon
                title: model.title
                subtitle: model.fileName
                opening: model.opening
                onClicked: root.viewModel.open(model.id, root)
                trailing: AppIcon {
                    name: "chevron_right"
                    size: 24
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }
}
