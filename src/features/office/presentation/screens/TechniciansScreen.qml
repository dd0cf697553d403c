// The technicians section of the office (TechniciansScreen): the title bar,
// the search field with its clear button, the list in its state (progress,
// error, empty, no match, cards) and the floating button that opens the form
// for a new technician. Layout only: every decision is the
// TechniciansViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property TechniciansViewModel viewModel
    readonly property var tr: viewModel.tr

    // Opens the form for the technician with that id (0: a new one).
    function openForm(id) {
        const form = root.viewModel.openForm(id);
        if (form)
            formComponent.createObject(root, { form: form }).open();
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
            title: root.tr.techniciansTitle
        }

        TextField {
            id: search
            objectName: "technicianSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            font: AppTheme.bodyMedium
            // The hint wraps where the field is narrow (a placeholder would
            // be cut).
            implicitHeight: Math.max(48, searchHint.implicitHeight + topPadding + bottomPadding)
            leftPadding: 40
            rightPadding: root.viewModel.query !== "" ? 44 : 12
            selectByMouse: true
            text: root.viewModel.query
            onTextEdited: root.viewModel.query = text

            Label {
                id: searchHint
                objectName: "technicianSearchHint"
                visible: search.text === ""
                x: search.leftPadding
                width: search.width - search.leftPadding - search.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                text: root.tr.techniciansSearchHint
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
                objectName: "technicianSearchClear"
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
                objectName: "techniciansLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.listState === "loading"
            }
            Label {
                objectName: "techniciansError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.technicians.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }
            EmptyListMessage {
                objectName: "techniciansEmpty"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.listState === "empty"
                icon: "engineering"
                text: root.tr.techniciansEmpty
            }
            EmptyListMessage {
                objectName: "techniciansNoMatch"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.listState === "noMatch"
                icon: "search_off"
                text: root.viewModel.noMatchText
            }
            Flickable {
                id: list
                objectName: "techniciansList"
                anchors.fill: parent
                visible: root.viewModel.listState === "list"
                contentHeight: cards.implicitHeight + 16 + 88
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: cards
                    x: 16
                    y: 16
                    width: list.width - 32
                    spacing: 12
                    Repeater {
                        model: root.viewModel.cards
                        TechnicianCard {
                            required property var model
                            objectName: "technicianCard:" + model.id
                            width: cards.width
                            card: model
                            texts: root.tr
                            onEditClicked: root.openForm(model.id)
                            onActiveToggled: active => root.viewModel.setActive(model.id, active)
                        }
                    }
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "technicianAddButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "person_add"
        text: root.tr.technicianFormNew
        onClicked: root.openForm(0)
    }

    Component {
        id: formComponent
        TechnicianFormDialog {
            objectName: "technicianForm"
            texts: root.tr
            localeName: root.viewModel.localeName
            onClosed: {
                form.dispose();
                destroy();
            }
        }
    }
}
