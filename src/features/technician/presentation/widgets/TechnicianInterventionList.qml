// The page of a technician's intervention list (today's interventions, the
// reports completed today): the technician's app bar with the list's title,
// then a progress indicator while the list loads, the error's text when it
// fails, a large grey icon with the empty text when there is nothing, or a
// scrolling list of cards. Each card: a square marker (the icon in the
// card's accent on a pale tint), the client name in bold over the second
// line, and a pill at the right. A tap opens the intervention above the
// home.
//
//   TechnicianInterventionList {
//       viewModel: root.viewModel       // TechnicianInterventionListViewModel
//       controller: root.controller     // RouterController of the page
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Technician

Page {
    id: root

    required property TechnicianInterventionListViewModel viewModel
    property RouterController controller

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: TechnicianAppBar {
        title: root.viewModel.title
        controller: root.controller
    }

    Connections {
        target: root.viewModel
        function onNavigationRequested(location) {
            if (root.controller)
                root.controller.push(location);
        }
    }

    BusyIndicator {
        objectName: "listLoading"
        anchors.centerIn: parent
        running: root.viewModel.state === "loading"
        visible: running
    }

    Label {
        objectName: "listError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.viewModel.state === "error"
        text: root.viewModel.errorText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.error
    }

    ColumnLayout {
        objectName: "listEmpty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.viewModel.state === "empty"
        spacing: 16

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: root.viewModel.emptyIcon
            size: 72
            color: AppTheme.outlineVariant
        }
        Label {
            objectName: "listEmptyText"
            Layout.fillWidth: true
            text: root.viewModel.emptyText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font: AppTheme.bodyLarge
            color: AppTheme.onSurfaceVariant
        }
    }

    // The cards stand in a column no wider than 760 on wide windows.
    ListView {
        id: list
        objectName: "interventionList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 760)
        visible: root.viewModel.state === "list"
        topMargin: 12
        bottomMargin: 12
        spacing: 2
        clip: true
        model: root.viewModel.cards
        ScrollBar.vertical: ScrollBar {}

        delegate: PremiumCard {
            id: card

            required property var model
            required property int index
            // The tour anchor id of the card, or empty.
            readonly property string tourAnchor: model.anchor

            objectName: "interventionCard" + index
            width: ListView.view.width
            height: Math.max(64, row.implicitHeight) + 2 * (padding + margin)
            margin: 6
            padding: 14
            tappable: true
            onTapped: root.viewModel.openIntervention(card.model.id)

            // The guided tour points at the white card, not at its inner
            // padding.
            TourAnchor {
                anchors.fill: parent
                anchors.margins: -card.padding
                anchorId: card.tourAnchor
            }

            RowLayout {
                id: row
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14

                Rectangle {
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    radius: 12
                    color: AppTheme.withOpacity(card.model.tint, 0.14)
                    AppIcon {
                        anchors.centerIn: parent
                        name: card.model.icon
                        size: 26
                        color: card.model.accent
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "cardTitle"
                        Layout.fillWidth: true
                        text: card.model.title
                        wrapMode: Text.WordWrap
                        font.pixelSize: 16
                        font.bold: true
                        color: AppTheme.navy
                    }
                    Label {
                        objectName: "cardSubtitle"
                        Layout.fillWidth: true
                        text: card.model.subtitle
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurfaceVariant
                    }
                }

                // A long label takes a second line rather than more width.
                Rectangle {
                    readonly property real textWidth: Math.min(pill.implicitWidth, row.width * 0.4)

                    Layout.preferredWidth: textWidth + 20
                    Layout.preferredHeight: pill.height + 8
                    radius: Math.min(height / 2, 14)
                    color: AppTheme.withOpacity(card.model.tint, 0.14)
                    Label {
                        id: pill
                        objectName: "cardPill"
                        anchors.centerIn: parent
                        width: parent.textWidth
                        text: card.model.pill
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        font: AppTheme.labelMedium
                        color: card.model.accent
                    }
                }
            }
        }
    }
}
