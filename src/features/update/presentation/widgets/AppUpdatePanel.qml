// The update panel: a raised white card with the offer's title and version,
// its notes on request (scrolling past 180 pixels), the status of the
// download or installation, and the buttons "what's new", "later" and the
// install (or retry) button, aligned to the end and wrapping. Every text and
// every decision comes from the AppUpdateViewModel.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Vantoro.Update

Item {
    id: root

    required property AppUpdateViewModel viewModel

    // The colours of the light theme this panel uses.
    readonly property color navy: "#102347"
    readonly property color hairline: "#e0e0e0"
    readonly property color mutedText: "#444653"
    readonly property color warning: "#ba1a1a"
    readonly property int padding: 16

    implicitWidth: 380
    implicitHeight: content.implicitHeight + 2 * padding

    Material.theme: Material.Light
    Material.accent: navy
    Material.primary: navy
    Material.foreground: "#1a1b21"

    // An arrow turning round a clock's hands: "a newer version".
    component UpdateIcon: Shape {
        id: icon

        property color color: root.navy

        implicitWidth: 28
        implicitHeight: 28
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 2.2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 14; centerY: 14; radiusX: 10.5; radiusY: 10.5; startAngle: -60; sweepAngle: 300 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: icon.color
            startX: 24.5; startY: 3.5
            PathLine { x: 25; y: 11 }
            PathLine { x: 17.8; y: 9.4 }
            PathLine { x: 24.5; y: 3.5 }
        }
        ShapePath {
            strokeColor: icon.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 14; startY: 8.5
            PathLine { x: 14; y: 14.5 }
            PathLine { x: 18; y: 17 }
        }
    }

    // An arrow down onto a tray: "download".
    component DownloadIcon: Shape {
        id: downloadIcon

        property color color: "white"

        implicitWidth: 18
        implicitHeight: 18
        ShapePath {
            strokeColor: downloadIcon.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 9; startY: 2
            PathLine { x: 9; y: 11.5 }
            PathMove { x: 4.5; y: 7.5 }
            PathLine { x: 9; y: 12 }
            PathLine { x: 13.5; y: 7.5 }
            PathMove { x: 3; y: 15.5 }
            PathLine { x: 15; y: 15.5 }
        }
    }

    // A flat button in navy.
    component TextAction: Button {
        flat: true
        font.pixelSize: 14
        font.weight: Font.Medium
        font.capitalization: Font.MixedCase
        Material.foreground: root.navy
    }

    // The buttons, laid out left to right in rows that wrap, each row
    // aligned to the end.
    component EndAlignedFlow: Item {
        id: flow

        property real spacing: 8

        function relayout() {
            const shown = [];
            for (let i = 0; i < flow.children.length; ++i) {
                if (flow.children[i].visible)
                    shown.push(flow.children[i]);
            }
            let rows = [];
            let row = [];
            let rowWidth = 0;
            for (const item of shown) {
                const needed = row.length === 0 ? item.implicitWidth : rowWidth + flow.spacing + item.implicitWidth;
                if (row.length > 0 && needed > flow.width) {
                    rows.push({ items: row, width: rowWidth });
                    row = [];
                    rowWidth = 0;
                }
                rowWidth = row.length === 0 ? item.implicitWidth : rowWidth + flow.spacing + item.implicitWidth;
                row.push(item);
            }
            if (row.length > 0)
                rows.push({ items: row, width: rowWidth });
            let y = 0;
            for (const r of rows) {
                let x = Math.max(0, flow.width - r.width);
                let rowHeight = 0;
                for (const item of r.items)
                    rowHeight = Math.max(rowHeight, item.implicitHeight);
                for (const item of r.items) {
                    item.x = x;
                    item.y = y + (rowHeight - item.implicitHeight) / 2;
                    item.width = Math.min(item.implicitWidth, flow.width);
                    item.height = item.implicitHeight;
                    x += item.implicitWidth + flow.spacing;
                }
                y += rowHeight + flow.spacing;
            }
            flow.implicitHeight = rows.length > 0 ? y - flow.spacing : 0;
        }

        // Everything the rows depend on; any change lays them out again.
        readonly property var layoutInputs: {
            const inputs = [flow.width];
            for (let i = 0; i < flow.children.length; ++i) {
                const child = flow.children[i];
                inputs.push(child.visible, child.implicitWidth, child.implicitHeight);
            }
            return inputs;
        }

        onLayoutInputsChanged: flow.relayout()
    }

    Rectangle {
        id: card

        anchors.fill: parent
        radius: 16
        color: "white"
        border.color: root.hairline
        border.width: 1
        visible: false
    }

    // Elevation 6 with a navy shadow at 10 % (the theme's cards).
    DropShadow {
        anchors.fill: card
        source: card
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: 6
        radius: 16
        samples: 33
        color: Qt.rgba(0x10 / 255, 0x23 / 255, 0x47 / 255, 0.10)
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: root.padding
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            UpdateIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    text: root.viewModel.title
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: root.navy
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }

                Label {
                    objectName: "updateVersion"
                    Layout.fillWidth: true
                    text: root.viewModel.versionText
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    color: root.mutedText
                    font.pixelSize: 14
                }
            }
        }

        ScrollView {
            id: notesArea

            objectName: "updateNotesArea"
            visible: root.viewModel.notesShown
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(180, notesText.implicitHeight)
            contentWidth: availableWidth
            clip: true
            // Notes longer than the area keep their scroll bar in sight.
            ScrollBar.vertical.policy: notesText.implicitHeight > 180 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            ScrollBar.vertical.interactive: false

            Label {
                id: notesText

                objectName: "updateNotes"
                width: notesArea.availableWidth
                rightPadding: notesArea.ScrollBar.vertical.policy === ScrollBar.AlwaysOn ? 10 : 0
                text: root.viewModel.notes
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: 14
                lineHeight: 1.15
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.viewModel.progressShown || root.viewModel.statusText !== ""
            spacing: 6

            ProgressBar {
                objectName: "updateProgress"
                Layout.fillWidth: true
                visible: root.viewModel.progressShown
                indeterminate: root.viewModel.progressIndeterminate
                value: root.viewModel.progressValue
            }

            Label {
                objectName: "updateStatus"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.viewModel.statusText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: root.viewModel.statusIsWarning ? root.warning : root.mutedText
                font.pixelSize: 14
            }
        }

        EndAlignedFlow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: root.viewModel.whatsNewShown || root.viewModel.actionsShown

            TextAction {
                objectName: "updateWhatsNewButton"
                visible: root.viewModel.whatsNewShown
                text: root.viewModel.whatsNewText
                onClicked: root.viewModel.toggleNotes()
            }

            TextAction {
                objectName: "updateLaterButton"
                visible: root.viewModel.actionsShown
                text: root.viewModel.laterText
                onClicked: root.viewModel.dismiss()
            }

            Button {
                id: installButton

                objectName: "updateInstallButton"
                visible: root.viewModel.actionsShown
                text: root.viewModel.installText
                font.pixelSize: 14
                font.weight: Font.Medium
                font.capitalization: Font.MixedCase
                leftPadding: 24
                rightPadding: 24
                topPadding: 14
                bottomPadding: 14
                topInset: 0
                bottomInset: 0
                onClicked: root.viewModel.install()

                background: Rectangle {
                    implicitHeight: 48
                    radius: 12
                    color: installButton.down ? Qt.darker(root.navy, 1.3)
                                              : installButton.hovered ? Qt.lighter(root.navy, 1.25) : root.navy
                }

                contentItem: RowLayout {
                    spacing: 8

                    DownloadIcon {
                        Layout.alignment: Qt.AlignVCenter
                    }

                    Label {
                        objectName: "updateInstallLabel"
                        Layout.fillWidth: true
                        text: installButton.text
                        textFormat: Text.PlainText
                        font: installButton.font
                        color: "white"
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
