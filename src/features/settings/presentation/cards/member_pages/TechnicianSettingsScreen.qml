// The technician home's settings section: the navy top bar with the title
// over the light grey page and the column of its cards (padding 16).
//
//   TechnicianSettingsScreen {
//       viewModel: section.viewModel   // MemberSettingsViewModel (technician)
//   }
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Theme
import Vantoro.Settings

Page {
    id: root

    required property MemberSettingsViewModel viewModel

    objectName: "technicianSettings"

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    header: ToolBar {
        objectName: "settingsTopBar"
        height: 56
        Material.background: AppTheme.navy
        Material.foreground: "white"

        Label {
            objectName: "settingsTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: root.viewModel.titleText
            elide: Text.ElideRight
            font: AppTheme.titleLarge
            color: "white"
        }
    }

    SettingsCardColumn {
        anchors.fill: parent
        cards: root.viewModel.cards
        padding: 16
    }
}
