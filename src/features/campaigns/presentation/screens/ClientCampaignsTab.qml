// The client portal's campaigns tab: the heading and the section of the
// approved adulticide campaigns (name, distance, average speed, the route
// and the recorded path), then the heading and the section of the larvicide
// campaigns (name, treated and not-treated counts, the numbered points).
// Each section shows a progress circle, its error, a grey empty text or its
// cards. Read-only; every decision is ClientCampaignsViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Map
import Vantoro.Campaigns

Item {
    id: root

    required property ClientCampaignsViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property real mapHeight: 240

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        font: AppTheme.titleLarge
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    // Progress, error or the grey empty text of a section.
    component SectionState: Item {
        id: sectionState
        property string state
        property string errorText
        property string emptyText
        Layout.fillWidth: true
        visible: state !== "list"
        implicitHeight: state === "loading" ? 64 : message.implicitHeight + 16
        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: sectionState.state === "loading"
        }
        Label {
            id: message
            objectName: "sectionMessage"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            visible: sectionState.state !== "loading"
            text: sectionState.state === "error" ? sectionState.errorText : sectionState.emptyText
            color: sectionState.state === "error" ? AppTheme.error : AppTheme.onSurfaceVariant
            font: AppTheme.bodyMedium
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            y: 16
            width: Math.min(flick.width - 32, 900)
            x: (flick.width - width) / 2
            spacing: 12

            Heading { text: root.tr.clientCampaignsAdulticide }
            SectionState {
                objectName: "adulticideSection"
                state: root.viewModel.adulticideState
                errorText: root.viewModel.adulticideError
                emptyText: root.tr.clientCampaignsNoAdulticide
            }
            Repeater {
                model: root.viewModel.adulticideState === "list" ? root.viewModel.adulticideCards : null
                PremiumCard {
                    required property var model
                    objectName: "clientAdulticideCard:" + model.id
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 2 * padding
                    ColumnLayout {
                        id: cardColumn
                        width: parent.width
                        spacing: 6
                        Label {
                            Layout.fillWidth: true
                            text: model.name
                            font.pixelSize: AppTheme.titleMedium.pixelSize
                            font.bold: true
                            color: AppTheme.navy
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "distanceText"
                            Layout.fillWidth: true
                            text: model.distanceText
                            font: AppTheme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "speedText"
                            Layout.fillWidth: true
                            text: model.speedText
                            font: AppTheme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                        SchematicTrackMap {
                            Layout.fillWidth: true
                            Layout.preferredHeight: root.mapHeight
                            kmlPoints: model.kmlPoints
                            technicianPath: model.technicianPath
                            localizer: root.viewModel.localizer
                        }
                    }
                }
            }

            Heading { text: root.tr.clientCampaignsLarvicide }
            SectionState {
                objectName: "larvicideSection"
                state: root.viewModel.larvicideState
                errorText: root.viewModel.larvicideError
                emptyText: root.tr.clientCampaignsNoLarvicide
            }
            Repeater {
                model: root.viewModel.larvicideState === "list" ? root.viewModel.larvicideCards : null
                PremiumCard {
                    id: larvicideCard
                    required property var model
                    readonly property ClientLarvicideCardViewModel card:
                        root.viewModel.createLarvicideCard(larvicideCard, model.id)
                    objectName: "clientLarvicideCard:" + model.id
                    Layout.fillWidth: true
                    implicitHeight: (card.state === "shown" ? larvicideColumn.implicitHeight
                                                             : Math.max(48, stateLabel.implicitHeight)) + 2 * padding
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: visible
                        visible: larvicideCard.card.state === "loading"
                    }
                    Label {
                        id: stateLabel
                        width: parent.width
                        visible: larvicideCard.card.state === "error"
                        text: larvicideCard.card.errorText
                        color: AppTheme.error
                        wrapMode: Text.WordWrap
                    }
                    ColumnLayout {
                        id: larvicideColumn
                        width: parent.width
                        spacing: 6
                        visible: larvicideCard.card.state === "shown"
                        Label {
                            Layout.fillWidth: true
                            text: larvicideCard.model.name
                            font.pixelSize: AppTheme.titleMedium.pixelSize
                            font.bold: true
                            color: AppTheme.navy
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "countsText"
                            Layout.fillWidth: true
                            text: larvicideCard.card.countsText
                            font: AppTheme.bodyMedium
                            wrapMode: Text.WordWrap
                        }
                        SchematicPointsMap {
                            Layout.fillWidth: true
                            Layout.preferredHeight: root.mapHeight
                            markers: larvicideCard.card.markers
                            localizer: root.viewModel.localizer
                        }
                    }
                }
            }
        }
    }
}
