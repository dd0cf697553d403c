// The client's intervention history: the coming interventions under their
// label, then always the history label with the others (or a grey line when
// there are none), one InterventionTimelineTile each; a centred progress
// circle, error or empty notice otherwise. Layout only: the split, the
// labels and opening a report are ClientInterventionsViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Client

Item {
    id: root

    required property ClientInterventionsViewModel viewModel
    readonly property var tr: viewModel.tr

    // An 18-pixel navy icon beside its text in extra-bold navy.
    component SectionLabel: RowLayout {
        id: sectionLabel
        property string text
        property string iconName
        Layout.fillWidth: true
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            name: sectionLabel.iconName
            size: 18
            color: AppTheme.navy
        }
        Label {
            Layout.fillWidth: true
            text: sectionLabel.text
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            color: AppTheme.navy
            wrapMode: Text.WordWrap
        }
    }

    Component {
        id: tileDelegate
        InterventionTimelineTile {
            id: tile
            required property var model
            objectName: "tile:" + model.id
            Layout.fillWidth: true
            row: model
            reportText: root.tr.timelineReportPdf
            onReportClicked: root.viewModel.openReport(model.id, tile, root)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: root.viewModel.state === "loading"
    }

    Label {
        objectName: "historyError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 40)
        visible: root.viewModel.state === "error"
        text: root.viewModel.errorText
        color: AppTheme.error
        font: AppTheme.bodyLarge
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
    }

    ColumnLayout {
        objectName: "historyEmpty"
        anchors.centerIn: parent
        width: parent.width - 40
        visible: root.viewModel.state === "empty"
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "event_note"
            size: 56
            color: "#BDBDBD"
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.clientNoInterventions
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodyLarge
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Flickable {
        id: flick
        objectName: "historyList"
        anchors.fill: parent
        visible: root.viewModel.state === "list"
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 0

            SectionLabel {
                objectName: "upcomingLabel"
                visible: root.viewModel.comingRows.count > 0
                Layout.bottomMargin: 10
                iconName: "upcoming"
                text: root.tr.clientUpcoming
            }
            Repeater {
                model: root.viewModel.comingRows
                delegate: tileDelegate
            }
            Item {
                visible: root.viewModel.comingRows.count > 0
                Layout.preferredHeight: 20
            }
            SectionLabel {
                objectName: "historyLabel"
                Layout.bottomMargin: 10
                iconName: "history"
                text: root.tr.clientHistory
            }
            Label {
                objectName: "noPast"
                visible: root.viewModel.pastRows.count === 0
                Layout.fillWidth: true
                text: root.tr.clientNoPast
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodyMedium
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.viewModel.pastRows
                delegate: tileDelegate
            }
        }
    }
}
