// The campaigns section of the technician's home: the app bar titled
// sectionCampaigns, then a list that can always be pulled (also when it is
// short or empty): the adulticide heading and part, the larvicide heading and
// part. Pulling past the threshold runs a full synchronisation; the
// indicator stays until it ends. A tile opens its campaign's page over the
// home. Every decision is TechnicianCampaignsViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Router
import Vantoro.Technician
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Campaigns

Item {
    id: root

    required property TechnicianCampaignsViewModel viewModel
    property RouterController controller
    readonly property var tr: viewModel.tr
    // How far the list must be pulled down to refresh.
    readonly property real pullThreshold: 72

    objectName: "technicianCampaignsScreen"

    // One part of the list: progress, error, empty hint or tiles.
    component CampaignPart: ColumnLayout {
        id: part

        required property string partState
        required property string errorText
        required property string emptyText
        required property var tiles

        spacing: 10

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: running
            running: part.partState === "loading"
        }
        Label {
            objectName: "partError"
            Layout.fillWidth: true
            visible: part.partState === "error"
            text: part.errorText
            wrapMode: Text.WordWrap
            color: AppTheme.error
        }
        EmptyHint {
            objectName: "emptyHint"
            Layout.fillWidth: true
            visible: part.partState === "empty"
            hint: part.emptyText
        }
        Repeater {
            model: part.tiles

            CampaignTile {
                required property var model

                objectName: "campaignTile:" + model.id
                Layout.fillWidth: true
                icon: model.icon
                title: model.name
                subtitle: model.subtitle
                statusLabel: model.statusLabel
                statusColor: model.statusColor
                onTapped: {
                    if (root.controller)
                        root.controller.push(model.route);
                }
            }
        }
    }

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font: AppTheme.titleMedium
        color: AppTheme.navy
        wrapMode: Text.WordWrap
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
            title: root.tr.sectionCampaigns
            controller: root.controller
        }

        Flickable {
            id: list
            objectName: "campaignsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // Scrollable even when shorter than the page, so it can be pulled.
            contentHeight: Math.max(content.implicitHeight + 32, height + 1)
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: {
                if (contentY < -root.pullThreshold)
                    root.viewModel.refresh();
            }

            BusyIndicator {
                objectName: "refreshIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(-list.contentY - height - 8, 8) + list.contentY
                z: 2
                visible: root.viewModel.refreshing || list.contentY < -16
                running: visible
            }

            ColumnLayout {
                id: content
                x: 16
                y: root.viewModel.refreshing ? 64 : 16
                width: list.width - 32
                spacing: 10

                Heading {
                    objectName: "adulticideHeading"
                    text: root.tr.campaignAdulticide
                }
                CampaignPart {
                    objectName: "adulticidePart"
                    Layout.fillWidth: true
                    partState: root.viewModel.adulticideState
                    errorText: root.viewModel.adulticideError
                    emptyText: root.tr.campaignNoneAdulticideAssigned
                    tiles: root.viewModel.adulticideTiles
                }
                Heading {
                    objectName: "larvicideHeading"
                    text: root.tr.campaignLarvicide
                }
                CampaignPart {
                    objectName: "larvicidePart"
                    Layout.fillWidth: true
                    partState: root.viewModel.larvicideState
                    errorText: root.viewModel.larvicideError
                    emptyText: root.tr.campaignNoneLarvicideAssigned
                    tiles: root.viewModel.larvicideTiles
                }
            }
        }
    }
}
