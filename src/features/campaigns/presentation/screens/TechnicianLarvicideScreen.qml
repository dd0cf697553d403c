// The larvicide screen of one campaign, the page of
// "/technician/larvicide/<id>": the technician's app bar with the close
// action, then by the state of the campaign and its points a progress
// indicator, a centred message, or the navy header with the name and the two
// counters, the numbered points map and the bottom panel with the treated
// and not-treated buttons. Closing asks first. Every decision is
// TechnicianLarvicideViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Map
import Vantoro.Router
import Vantoro.Technician
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Campaigns

Item {
    id: root

    required property TechnicianLarvicideViewModel viewModel
    property RouterController controller
    readonly property var tr: viewModel.tr

    objectName: "larvicideScreen"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TechnicianAppBar {
            Layout.fillWidth: true
            title: root.tr.campaignLarvicideTitle
            controller: root.controller
            backArrow: true
            actions: [
                ToolButton {
                    objectName: "closeCampaignAction"
                    enabled: root.viewModel.bodyState === "ready" && !root.viewModel.closed
                    opacity: enabled ? 1 : 0.4
                    ToolTip.visible: hovered
                    ToolTip.text: root.tr.campaignCloseAction
                    contentItem: AppIcon {
                        name: "task_alt"
                        size: 22
                        color: "white"
                    }
                    onClicked: closeDialog.open()
                }
            ]
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "larvicideLoading"
                anchors.centerIn: parent
                visible: running
                running: root.viewModel.bodyState === "loading"
            }

            Label {
                objectName: "larvicideMessage"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: root.viewModel.bodyState === "error" || root.viewModel.bodyState === "notFound"
                text: root.viewModel.messageText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font: AppTheme.bodyLarge
                color: AppTheme.onSurfaceVariant
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                visible: root.viewModel.bodyState === "ready"

                Rectangle {
                    objectName: "larvicideHeader"
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 28
                    color: AppTheme.navy

                    ColumnLayout {
                        id: header
                        anchors.fill: parent
                        anchors.margins: 14
                        anchors.leftMargin: 18
                        anchors.rightMargin: 18
                        spacing: 10

                        Label {
                            objectName: "larvicideName"
                            Layout.fillWidth: true
                            text: root.viewModel.name
                            color: "white"
                            font: AppTheme.titleLarge
                            wrapMode: Text.WordWrap
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12

                            CounterChip {
                                objectName: "treatedCounter"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: root.tr.campaignTreated
                                count: root.viewModel.treatedCount
                                accent: "#2FBF71"
                            }
                            CounterChip {
                                objectName: "notTreatedCounter"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: root.tr.campaignNotTreated
                                count: root.viewModel.notTreatedCount
                                accent: "#E57373"
                            }
                        }
                    }
                }

                SchematicPointsMap {
                    objectName: "larvicideMap"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    cornerRadius: 0
                    localizer: root.viewModel.localizer
                    markers: root.viewModel.markers
                }

                Item {
                    Layout.fillWidth: true
                    implicitHeight: buttons.implicitHeight + 40

                    ShadowBox {
                        target: panel
                        shadow: AppTheme.softShadow
                        radius: 24
                    }

                    Rectangle {
                        id: panel
                        anchors.fill: parent
                        color: "white"
                        radius: 24

                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.radius
                            color: parent.color
                        }

                        RowLayout {
                            id: buttons
                            anchors.fill: parent
                            anchors.topMargin: 20
                            anchors.bottomMargin: 20

                            GlossyActionButton {
                                objectName: "treatedButton"
                                Layout.alignment: Qt.AlignCenter
                                enabled: !root.viewModel.closed
                                opacity: enabled ? 1 : 0.45
                                diameter: 96
                                color: "#2FBF71"
                                icon: "check_circle"
                                label: root.tr.campaignDrainTreated
                                onClicked: root.viewModel.recordPoint(true)
                            }
                            GlossyActionButton {
                                objectName: "notTreatedButton"
                                Layout.alignment: Qt.AlignCenter
                                enabled: !root.viewModel.closed
                                opacity: enabled ? 1 : 0.45
                                diameter: 96
                                color: "#E53935"
                                icon: "cancel"
                                label: root.tr.campaignDrainNotTreated
                                onClicked: root.viewModel.recordPoint(false)
                            }
                        }
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        id: closeDialog
        objectName: "closeCampaignDialog"
        texts: root.tr
        title: root.tr.campaignCloseTitle
        message: root.tr.campaignCloseBody
        confirmText: root.tr.campaignCloseAction
        filledConfirm: true
        onAccepted: root.viewModel.closeCampaign()
    }

    Connections {
        target: root.viewModel
        function onGoBackRequested() {
            if (root.controller)
                root.controller.back();
        }
    }
}
