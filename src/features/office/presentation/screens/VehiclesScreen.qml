// The company vehicles section of the office (VehiclesScreen): the title
// bar, the list in its state (progress, error, empty, cards) and the
// floating button that opens the form for a new vehicle. Layout only: every
// decision is the VehiclesViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property VehiclesViewModel viewModel
    readonly property var tr: viewModel.tr

    // Opens the form for the vehicle with that id (0: a new one); nothing
    // opens when the technicians could not be read.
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
            title: root.tr.vehiclesTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "vehiclesLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.listState === "loading"
            }
            Label {
                objectName: "vehiclesError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.vehicles.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }
            EmptyListMessage {
                objectName: "vehiclesEmpty"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.listState === "empty"
                icon: "local_shipping"
                text: root.tr.vehiclesEmpty
            }
            Flickable {
                id: list
                objectName: "vehiclesList"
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
                        VehicleCard {
                            required property var model
                            objectName: "vehicleCard:" + model.id
                            width: cards.width
                            card: model
                            texts: root.tr
                            onEditClicked: root.openForm(model.id)
                        }
                    }
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "vehicleAddButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: root.tr.vehicleNew
        onClicked: root.openForm(0)
    }

    Component {
        id: formComponent
        VehicleFormDialog {
            objectName: "vehicleForm"
            texts: root.tr
            localeName: root.viewModel.localeName
            onClosed: {
                form.dispose();
                destroy();
            }
        }
    }
}
