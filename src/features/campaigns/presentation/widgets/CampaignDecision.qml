// The note box and the decision of a review page: the light red box with the
// change request while there is a note, and, only while the campaign is
// pending approval, request changes (outlined, dark red; asks for the note)
// and approve (filled green): side by side where each label fits its half
// on one line, else one above the other at full width (a phone).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ColumnLayout {
    id: root

    property QtObject viewModel
    readonly property var texts: viewModel ? viewModel.tr : null
    readonly property color darkRed: "#8B1A1A"

    spacing: 12

    Rectangle {
        objectName: "noteBox"
        Layout.fillWidth: true
        visible: !!root.viewModel && root.viewModel.hasNote
        implicitHeight: noteLabel.implicitHeight + 24
        radius: 10
        color: "#FDECEA"
        Label {
            id: noteLabel
            objectName: "noteText"
            anchors.fill: parent
            anchors.margins: 12
            text: root.viewModel ? root.viewModel.noteText : ""
            color: root.darkRed
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            font.italic: true
            wrapMode: Text.WordWrap
        }
    }

    GridLayout {
        id: decision
        objectName: "decisionButtons"
        Layout.fillWidth: true
        visible: !!root.viewModel && root.viewModel.pending
        columnSpacing: 12
        rowSpacing: 12
        // Each button's implicit width is its label on one line.
        columns: width >= 2 * Math.max(requestButton.implicitWidth, approveButton.implicitWidth) + columnSpacing ? 2 : 1

        Button {
            id: requestButton
            objectName: "requestChangesButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            // Grows with a label that still wraps on a very narrow page.
            implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding + topInset + bottomInset)
            flat: true
            onClicked: requestDialog.open()
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: root.darkRed
            }
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "undo"; size: 18; color: root.darkRed }
                Label {
                    Layout.fillWidth: true
                    text: root.texts ? root.texts.commonRequestChanges : ""
                    color: root.darkRed
                    font: AppTheme.labelLarge
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
        Button {
            id: approveButton
            objectName: "approveButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding + topInset + bottomInset)
            highlighted: true
            Material.background: "#2FBF71"
            onClicked: root.viewModel.approve()
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "check_circle"; size: 18; color: "white" }
                Label {
                    Layout.fillWidth: true
                    text: root.texts ? root.texts.commonApprove : ""
                    color: "white"
                    font: AppTheme.labelLarge
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    RequestChangesDialog {
        id: requestDialog
        objectName: "requestChangesDialog"
        texts: root.texts
        onConfirmed: note => root.viewModel.requestChanges(note)
    }
}
