// The card of one report waiting for approval: the client with the
// completion line and the "to approve" chip, the earlier change request in a
// light red box, the technician's notes, the activities done, and the two
// decisions (request changes, approve), disabled while one runs. The
// preview button and a tap anywhere else on the card open the report preview.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of ApprovalsViewModel.cards.
    required property var card
    property var texts
    signal previewClicked()
    signal requestChangesClicked()
    signal approveClicked()

    tappable: true
    onTapped: root.previewClicked()

    readonly property color green: "#2E7D32"

    implicitHeight: column.implicitHeight + 2 * padding

    // A decision button: outlined in its colour, or filled with it.
    component DecisionButton: AbstractButton {
        id: decision
        property string iconName
        property color tint
        property bool filled: false
        // The room the card gives the button.
        property real widest: 100000
        implicitHeight: Math.max(40, decisionRow.implicitHeight + 12)
        leftPadding: 16
        rightPadding: 20
        implicitWidth: decisionRow.implicitWidth + leftPadding + rightPadding
        opacity: enabled ? 1 : 0.5
        background: Rectangle {
            radius: 20
            color: decision.filled ? decision.tint
                 : decision.hovered ? Qt.rgba(decision.tint.r, decision.tint.g, decision.tint.b, 0.08) : "transparent"
            border.width: decision.filled ? 0 : 1
            border.color: decision.tint
        }
        contentItem: RowLayout {
            id: decisionRow
            spacing: 6
            AppIcon {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                name: decision.iconName
                size: 18
                color: decision.filled ? "white" : decision.tint
            }
            // Its one line when the card has room for it; wrapped between
            // words only when it has not.
            Label {
                objectName: "decisionText"
                Layout.maximumWidth: Math.max(0, decision.widest - decision.leftPadding - decision.rightPadding - 24)
                text: decision.text
                font: AppTheme.labelLarge
                color: decision.filled ? "white" : decision.tint
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                name: "assignment"
                size: 24
                color: AppTheme.navy
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "approvalClient"
                    Layout.fillWidth: true
                    text: root.card.clientName
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.bold: true
                    color: AppTheme.onSurface
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "approvalCompleted"
                    Layout.fillWidth: true
                    text: root.card.completedText
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            Rectangle {
                objectName: "approvalBadge"
                Layout.alignment: Qt.AlignTop
                Layout.maximumWidth: 140
                implicitWidth: badgeText.implicitWidth + 16
                implicitHeight: badgeText.implicitHeight + 8
                radius: 12
                color: Qt.rgba(1, 0.42, 0.21, 0.15)
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 16)
                    text: root.texts.approvalsToApproveBadge
                    font: AppTheme.labelSmall
                    color: "#B84A1F"
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }

        Rectangle {
            objectName: "approvalChangeRequest"
            visible: root.card.hasChangeRequest
            Layout.fillWidth: true
            implicitHeight: changeText.implicitHeight + 16
            radius: 8
            color: AppTheme.withOpacity(AppTheme.error, 0.08)
            border.color: AppTheme.withOpacity(AppTheme.error, 0.25)
            Label {
                id: changeText
                objectName: "approvalChangeRequestText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 10
                text: root.card.changeRequestText
                font.pixelSize: AppTheme.bodyMedium.pixelSize
                font.italic: true
                color: AppTheme.onErrorContainer
                wrapMode: Text.WordWrap
            }
        }

        Label {
            objectName: "approvalTechnicianNotes"
            visible: text !== ""
            Layout.fillWidth: true
            text: root.card.technicianNotesText
            font: AppTheme.bodyMedium
            color: AppTheme.onSurface
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "approvalActivities"
            visible: text !== ""
            Layout.fillWidth: true
            text: root.card.activitiesText
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }

        Flow {
            Layout.fillWidth: true
            layoutDirection: Qt.RightToLeft
            spacing: 8
            DecisionButton {
                objectName: "approvalApprove"
                width: Math.min(implicitWidth, column.width)
                widest: column.width
                filled: true
                tint: root.green
                iconName: "check"
                text: root.texts.commonApprove
                enabled: !root.card.busy
                onClicked: root.approveClicked()
            }
            DecisionButton {
                objectName: "approvalRequestChanges"
                width: Math.min(implicitWidth, column.width)
                widest: column.width
                tint: AppTheme.error
                iconName: "undo"
                text: root.texts.commonRequestChanges
                enabled: !root.card.busy
                onClicked: root.requestChangesClicked()
            }
            DecisionButton {
                objectName: "approvalPreview"
                width: Math.min(implicitWidth, column.width)
                widest: column.width
                tint: AppTheme.navy
                iconName: "visibility"
                text: root.texts.approvalsPreview
                onClicked: root.previewClicked()
            }
        }
    }
}
