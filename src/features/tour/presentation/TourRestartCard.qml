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
            highlighted: true
            Material.accent: AppTheme.withOpacity(AppTheme.navy, 0.12)
            Material.foreground: AppTheme.navy
            onClicked: root.viewModel.replay()
        }
    }
}
