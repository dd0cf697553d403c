// The client portal's settings tab: the column of its cards (padding 20) on
// the light grey page, without a bar of its own (the portal's top bar and
// tab bar stand above it).
//
//   ClientSettingsScreen {
//       viewModel: tab.viewModel   // MemberSettingsViewModel (client)
//   }
import QtQuick
import Vantoro.Theme
import Vantoro.Settings

Rectangle {
    id: root

    required property MemberSettingsViewModel viewModel

    objectName: "clientSettings"
    color: AppTheme.pageBackground

    SettingsCardColumn {
        anchors.fill: parent
        cards: root.viewModel.cards
        padding: 20
    }
}
