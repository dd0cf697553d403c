// The adulticide tracker of one campaign, the page of
// "/technician/adulticide/<id>": the technician's app bar, then by the
// campaign's state a progress indicator, a centred message (error, not
// found) or three blocks: the dark header (name, client, length, tracking
// status), the live map and the button bar, which cross-fades to the bar of
// the new state over 220 ms. Every decision is
// TechnicianAdulticideTrackerViewModel's; the recording is the process-wide
// recorder's, so leaving the page keeps it running.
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

    required property TechnicianAdulticideTrackerViewModel viewModel
    property RouterController controller
    readonly property var tr: viewModel.tr

    objectName: "adulticideTracker"

    // One round button of the bar with its caption.
    component BarButton: GlossyActionButton {
        diameter: 72
        opacity: enabled ? 1 : 0.5
    }

    // The bar of one state of the button bar, faded in and out.
    component StateBar: Item {
        required property string shows
        anchors.fill: parent
        opacity: root.viewModel.uiState === shows ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 220 }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TechnicianAppBar {
            Layout.fillWidth: true
            title: root.tr.campaignAdulticideTitle
            backArrow: true
            controller: root.controller
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "trackerLoading"
                anchors.centerIn: parent
                visible: running
                running: root.viewModel.bodyState === "loading"
            }

            Label {
                objectName: "trackerMessage"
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
                    objectName: "trackerHeader"
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 28
                    color: AppTheme.navy

                    ColumnLayout {
                        id: header
                        anchors.fill: parent
                        anchors.margins: 14
                        anchors.leftMargin: 18
                        anchors.rightMargin: 18
                        spacing: 4

                        Label {
                            objectName: "trackerName"
                            Layout.fillWidth: true
                            text: root.viewModel.name
                            color: "white"
                            font: AppTheme.titleLarge
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "trackerClient"
                            Layout.fillWidth: true
                            text: root.viewModel.clientText
                            color: AppTheme.lightOnDark
                            font: AppTheme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            spacing: 6

                            AppIcon {
                                name: "straighten"
                                size: 18
                                color: AppTheme.gold
                            }
                            Label {
                                objectName: "trackerLength"
                                text: root.viewModel.lengthText
                                color: "white"
                                font: AppTheme.labelLarge
                            }
                            AppIcon {
                                Layout.leftMargin: 12
                                name: "info"
                                size: 18
                                color: AppTheme.gold
                            }
                            Label {
                                objectName: "trackerStatus"
                                Layout.fillWidth: true
                                text: root.viewModel.statusText
                                color: "white"
                                font: AppTheme.labelLarge
                                elide: Text.ElideRight
                            }
                        }
                    }
                }

                LiveTrackingMap {
                    objectName: "trackerMap"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    cornerRadius: 0
                    localizer: root.viewModel.localizer
                    kmlPoints: root.viewModel.kmlPoints
                    technicianPoints: root.viewModel.technicianPoints
                    isTracking: root.viewModel.uiState === "tracking"
                }

                // The position a Start or Resume waits for, or why there is
                // none, with what to do.
                Rectangle {
                    objectName: "trackerPosition"
                    Layout.fillWidth: true
                    visible: root.viewModel.positionState !== "none"
                    implicitHeight: positionRow.implicitHeight + 20
                    color: root.viewModel.positionState === "unavailable" ? "#FFF3E0" : "#E8EEF7"

                    RowLayout {
                        id: positionRow
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12

                        BusyIndicator {
                            objectName: "trackerPositionWaiting"
                            visible: running
                            running: root.viewModel.positionState === "waiting"
                            implicitWidth: 28
                            implicitHeight: 28
                            Layout.alignment: Qt.AlignVCenter
                            Material.accent: AppTheme.navy
                        }
                        AppIcon {
                            visible: root.viewModel.positionState === "unavailable"
                            name: "location_off"
                            size: 24
                            color: "#E65100"
                            Layout.alignment: Qt.AlignVCenter
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            spacing: 2

                            Label {
                                objectName: "trackerPositionText"
                                Layout.fillWidth: true
                                text: root.viewModel.positionText
                                wrapMode: Text.WordWrap
                                font: AppTheme.titleSmall
                                color: root.viewModel.positionState === "unavailable" ? "#E65100" : AppTheme.navy
                            }
                            Label {
                                objectName: "trackerPositionHint"
                                Layout.fillWidth: true
                                text: root.viewModel.positionHint
                                wrapMode: Text.WordWrap
                                font: AppTheme.bodySmall
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    implicitHeight: 150

                    ShadowBox {
                        target: panel
                        shadow: AppTheme.softShadow
                        radius: 24
                    }

                    Rectangle {
                        id: panel
                        objectName: "trackerButtonBar"
                        anchors.fill: parent
                        color: "white"
                        radius: 24

                        // The squared bottom half of the rounded panel.
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: parent.radius
                            color: parent.color
                        }

                        StateBar {
                            shows: "stopped"
                            objectName: "barStopped"

                            BarButton {
                                objectName: "startButton"
                                anchors.centerIn: parent
                                color: "#2FBF71"
                                icon: "play_arrow"
                                label: root.tr.campaignStart
                                onClicked: root.viewModel.start()
                            }
                        }

                        StateBar {
                            shows: "tracking"
                            objectName: "barTracking"

                            RowLayout {
                                anchors.fill: parent
                                BarButton {
                                    objectName: "pauseButton"
                                    Layout.alignment: Qt.AlignCenter
                                    color: "#FFB300"
                                    icon: "pause"
                                    label: root.tr.campaignPause
                                    onClicked: root.viewModel.pause()
                                }
                                BarButton {
                                    objectName: "stopButton"
                                    Layout.alignment: Qt.AlignCenter
                                    color: "#E53935"
                                    icon: "stop"
                                    label: root.tr.campaignStopAndSave
                                    onClicked: root.viewModel.stop()
                                }
                            }
                        }

                        StateBar {
                            shows: "paused"
                            objectName: "barPaused"

                            RowLayout {
                                anchors.fill: parent
                                BarButton {
                                    objectName: "resumeButton"
                                    Layout.alignment: Qt.AlignCenter
                                    color: "#2FBF71"
                                    icon: "play_arrow"
                                    label: root.tr.campaignResume
                                    onClicked: root.viewModel.start()
                                }
                                BarButton {
                                    objectName: "stopPausedButton"
                                    Layout.alignment: Qt.AlignCenter
                                    color: "#E53935"
                                    icon: "stop"
                                    label: root.tr.campaignStopAndSave
                                    onClicked: root.viewModel.stop()
                                }
                            }
                        }

                        StateBar {
                            shows: "completed"
                            objectName: "barCompleted"

                            Row {
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width - 32)
                                spacing: 8

                                AppIcon {
                                    id: doneIcon
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "verified"
                                    size: 28
                                    color: "#2FBF71"
                                }
                                Label {
                                    objectName: "trackingDone"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.min(implicitWidth, parent.parent.width - 32 - doneIcon.width - 8)
                                    text: root.tr.campaignTrackingDone
                                    wrapMode: Text.WordWrap
                                    font: AppTheme.titleMedium
                                    color: AppTheme.navy
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: root.viewModel
        function onGoHomeRequested() {
            if (root.controller)
                root.controller.go("/technician");
        }
    }
}
