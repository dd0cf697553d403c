// One technician's card of the attendance review: a navy avatar, the name in
// bold over the period's worked, premium and break time and the number of
// shifts, and at the right the red badge of the money still to reimburse, or
// a chevron when nothing is owed. A tap opens the detail.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // One entry of OfficeAttendanceViewModel.cards.
    required property var card

    tappable: true
    implicitHeight: row.implicitHeight + 2 * padding

    RowLayout {
        id: row
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: AppTheme.navy
            AppIcon {
                anchors.centerIn: parent
                name: "person"
                size: 22
                color: "white"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "summaryName"
                Layout.fillWidth: true
                text: root.card.name
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.bold: true
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "summarySubtitle"
                Layout.fillWidth: true
                text: root.card.subtitle
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        Rectangle {
            objectName: "summaryToReimburse"
            visible: root.card.toReimburseText !== ""
            Layout.maximumWidth: Math.max(96, root.width * 0.4)
            implicitWidth: owed.implicitWidth + 20
            implicitHeight: owed.implicitHeight + 10
            radius: 14
            color: AppTheme.withOpacity(AppTheme.error, 0.12)
            Label {
                id: owed
                objectName: "summaryToReimburseText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 20)
                text: root.card.toReimburseText
                font.pixelSize: AppTheme.labelMedium.pixelSize
                font.bold: true
                color: AppTheme.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        AppIcon {
            objectName: "summaryChevron"
            visible: root.card.toReimburseText === ""
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            name: "chevron_right"
            size: 24
            color: AppTheme.onSurfaceVariant
        }
    }
}
