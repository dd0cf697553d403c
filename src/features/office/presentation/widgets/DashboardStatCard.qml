// One figure card of the office dashboard: a rounded card on the dark blue
// gradient with the soft shadow; the icon in a small square tinted with the
// accent and the value in large white type at the top, the label and a
// caption of at most two lines below. The whole card reacts to a tap.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets

AbstractButton {
    id: root

    // One entry of OfficeDashboardViewModel.cards.
    required property var card

    implicitHeight: 150
    padding: 18
    hoverEnabled: true

    background: Item {
        ShadowBox {
            target: face
            shadow: AppTheme.softShadow
            radius: AppTheme.cardRadius
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: AppTheme.cardRadius
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: face.width
                    height: face.height
                    radius: AppTheme.cardRadius
                }
            }
            DarkGradient {
                anchors.fill: parent
            }
            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: root.pressed ? 0.12 : root.hovered ? 0.05 : 0
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 44
                implicitHeight: 44
                radius: 12
                color: AppTheme.withOpacity(root.card.accent, 0.22)
                AppIcon {
                    anchors.centerIn: parent
                    name: root.card.icon
                    size: 24
                    color: root.card.accent
                }
            }
            Label {
                objectName: "dashboardCardValue"
                Layout.fillWidth: true
                text: root.card.value
                font.pixelSize: 36
                font.bold: true
                color: "white"
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
            }
        }
        Item {
            Layout.fillHeight: true
        }
        Label {
            objectName: "dashboardCardLabel"
            Layout.fillWidth: true
            text: root.card.label
            font.pixelSize: AppTheme.titleMedium.pixelSize
            font.bold: true
            color: "white"
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "dashboardCardCaption"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.card.caption
            font: AppTheme.bodySmall
            color: AppTheme.mutedOnDark
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
