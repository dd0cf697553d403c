// The clients section of the office (ClientsScreen): the title bar with the
// import action, the search field with its clear button, the list in its
// state (progress, error, empty, no match, cards), the delete confirmation
// and the floating button that opens the form for a new client. Layout only:
// every decision is the ClientsViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property ClientsViewModel viewModel
    readonly property var tr: viewModel.tr
    // The client the delete confirmation asks about.
    property var deleteId: 0

    function runAction(id, action) {
        if (action === "delete") {
            root.deleteId = id;
            deleteDialog.message = root.viewModel.deleteBody(id);
            deleteDialog.open();
        } else {
            root.viewModel.runAction(root, id, action);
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
            title: root.tr.clientsTitle

            // The bar's action row places it at the right end.
            ToolButton {
                id: importButton
                objectName: "clientImportButton"
                contentItem: AppIcon { name: "upload"; size: 22; color: AppTheme.navy }
                ToolTip.visible: hovered
                ToolTip.text: root.tr.importTitle
                onClicked: root.viewModel.openImport(root)
            }
        }

        MaxWidthContent {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                TextField {
                    id: search
                    objectName: "clientSearch"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    font: AppTheme.bodyMedium
                    // The hint wraps where the field is narrow (a placeholder
                    // would be cut).
                    implicitHeight: Math.max(48, searchHint.implicitHeight + topPadding + bottomPadding)
                    leftPadding: 40
                    rightPadding: root.viewModel.query !== "" ? 44 : 12
                    selectByMouse: true
                    text: root.viewModel.query
                    onTextEdited: root.viewModel.query = text

                    Label {
                        id: searchHint
                        objectName: "clientSearchHint"
                        visible: search.text === ""
                        x: search.leftPadding
                        width: search.width - search.leftPadding - search.rightPadding
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.tr.clientsSearchHint
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        name: "search"
                        size: 20
                        color: AppTheme.onSurfaceVariant
                    }
                    ToolButton {
                        objectName: "clientSearchClear"
                        visible: root.viewModel.query !== ""
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: AppIcon { name: "close"; size: 20; color: AppTheme.onSurfaceVariant }
                        onClicked: root.viewModel.query = ""
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        objectName: "clientsLoading"
                        anchors.centerIn: parent
                        running: visible
                        visible: root.viewModel.listState === "loading"
                    }
                    Label {
                        objectName: "clientsError"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        visible: root.viewModel.listState === "error"
                        text: root.viewModel.clients.error
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.error
                    }
                    EmptyListMessage {
                        objectName: "clientsEmpty"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: root.viewModel.listState === "empty"
                        icon: "group"
                        text: root.tr.clientsEmpty
                    }
                    EmptyListMessage {
                        objectName: "clientsNoMatch"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: root.viewModel.listState === "noMatch"
                        icon: "search_off"
                        text: root.viewModel.noMatchText
                    }
                    // Cards are made as they scroll into view: a company's
                    // thousands of clients never exist as items at once.
                    ListView {
                        id: list
                        objectName: "clientsList"
                        anchors.fill: parent
                        visible: root.viewModel.listState === "list"
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        topMargin: 16
                        // Room for the floating button under the last card.
                        bottomMargin: 16 + 88
                        spacing: 12
                        model: root.viewModel.cards
                        ScrollBar.vertical: ScrollBar {}

                        delegate: ClientCard {
                            required property var model
                            objectName: "clientCard:" + model.id
                            x: 16
                            width: ListView.view.width - 32
                            card: model
                            texts: root.tr
                            menuEntries: root.viewModel.menuEntries
                            onActionChosen: action => root.runAction(model.id, action)
                            onQrToggled: required => root.viewModel.setQrRequired(model.id, required)
                        }
                    }
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "clientAddButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        text: root.tr.clientFormNew
        onClicked: root.viewModel.openNewClient(root)
    }

    ConfirmationDialog {
        id: deleteDialog
        objectName: "clientDeleteConfirmation"
        texts: root.tr
        title: root.tr.clientsDeleteTitle
        destructive: true
        filledConfirm: true
        confirmColor: AppTheme.accentOrange
        onAccepted: root.viewModel.deleteClient(root.deleteId)
    }
}
