// The card of one campaign in the office's list: the kind icon in a circle,
// the name in bold over the grey subtitle, the status chip in the status
// colour and the orange delete button. A tap on the card opens the review.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of CampaignTabViewModel.cards.
    required property var card
    property string iconName
    property var texts
    signal openClicked()
    signal deleteClicked()

    tappable: true
    padding: 14
    implicitHeight: Math.max(48, names.implicitHeight) + 2 * padding
    onTapped: root.openClicked()

    Item {
        width: parent.width
        height: Math.max(48, names.implicitHeight)

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(AppTheme.navy.r, AppTheme.navy.g, AppTheme.navy.b, 0.08)
            AppIcon {
                anchors.centerIn: parent
                name: root.iconName
                size: 24
                color: AppTheme.navy
            }
        }
        Column {
            id: names
            anchors.verticalCenter: parent.verticalCenter
            x: 56
            width: parent.width - x - side.width - 8
            spacing: 2
            Label {
                objectName: "campaignTitle"
                width: parent.width
                text: root.card.title
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.bold: true
                color: AppTheme.navy
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "campaignSubtitle"
                width: parent.width
                text: root.card.subtitle
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        Row {
            id: side
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Rectangle {
                objectName: "campaignStatusChip"
                anchors.verticalCenter: parent.verticalCenter
                width: chipText.width + 20
                height: chipText.height + 8
                radius: Math.min(height / 2, 14)
                color: Qt.rgba(root.card.statusColor.r, root.card.statusColor.g, root.card.statusColor.b, 0.12)
                // A long status wraps inside the pill rather than take the
                // name's room.
                TextMetrics {
                    id: chipMetrics
                    text: root.card.statusLabel
                    font: AppTheme.labelMedium
                }
                Label {
                    id: chipText
                    objectName: "campaignStatus"
                    anchors.centerIn: parent
                    width: Math.min(Math.ceil(chipMetrics.advanceWidth) + 1, root.width * 0.3)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.card.statusLabel
                    font: AppTheme.labelMedium
                    color: root.card.statusColor
                }
            }
            ToolButton {
                objectName: "campaignDelete"
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "delete_outline"; size: 22; color: AppTheme.accentOrange }
                ToolTip.visible: hovered
                ToolTip.text: root.texts ? root.texts.campaignDelete : ""
                onClicked: root.deleteClicked()
            }
        }
    }
}
