// The settings card that replays the role's guided tour: the explore icon,
// its title and text and the tonal replay button. The card is the closing
// step's anchor.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Tour
import Vantoro.Widgets

PremiumCard {
    id: root

    required property TourRestartCardViewModel viewModel

    TourAnchor {
        anchors.fill: parent
        anchorId: root.viewModel.anchorId
    }

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 10

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "explore"
            title: root.viewModel.title
        }

        Label {
            objectName: "tourRestartBody"
            Layout.fillWidth: true
            text: root.viewModel.body
            wrapMode: Text.WordWrap
            color: AppTheme.navy
            opacity: 0.8
        }

        Button {
            objectName: "tourReplay"
            text: root.viewModel.replayText
            // Tonal: navy on a light navy tint, without a shadow.
            Material.foreground: AppTheme.navy
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 40
                radius: 20
                color: AppTheme.withOpacity(AppTheme.navy, parent.down ? 0.18 : parent.hovered ? 0.14 : 0.10)
            }
            onClicked: root.viewModel.replay()
        }
    }
}
