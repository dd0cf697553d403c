// The frame of a campaign's review page: the navy bar with the way back and
// the page's title, and under it the campaign's state: a progress circle
// until the first value, the error, campaignNotFound, or the content (the
// page's children) in a scrolling column at most 900 wide, centred.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property QtObject viewModel
    default property alias content: column.data
    signal back()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ToolBar {
        id: bar
        objectName: "reviewBar"
        width: parent.width
        Material.background: AppTheme.navy
        Material.foreground: "white"
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                onClicked: root.back()
                contentItem: AppIcon { name: "arrow_back"; size: 24; color: "white" }
            }
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: 16
                text: root.viewModel ? root.viewModel.titleText : ""
                font: AppTheme.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
        }
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: bar.height
        readonly property string state: root.viewModel ? root.viewModel.state : "loading"

        BusyIndicator {
            anchors.centerIn: parent
            running: visible
            visible: parent.state === "loading"
        }
        Label {
            objectName: "reviewMessage"
            anchors.fill: parent
            anchors.margins: 16
            visible: parent.state === "error" || parent.state === "notFound"
            text: !root.viewModel ? ""
                  : parent.state === "error" ? root.viewModel.errorText : root.viewModel.tr.campaignNotFound
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        Flickable {
            id: flick
            objectName: "reviewContent"
            anchors.fill: parent
            visible: parent.state === "shown"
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
            }
        }
    }
}
