// The frame of the office and operator homes. Wider than 900 logical pixels:
// the sidebar beside a column of the top bar over the selected section's
// page. Otherwise: a navy app bar with the title and a sign-out icon, the
// page, and the bottom navigation bar. Only the selected section's page is
// built; it stays the same item when the frame changes layout.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property string title
    // [{icon: <icon name>, label: <text>}, ...], one per section page.
    property var destinations: []
    // The section pages, in the order of the destinations.
    property list<Component> pages
    // Clamped into range by the shell that owns it.
    property int selectedIndex: 0
    property string userName
    property string userSecondLine
    property real sidebarWidth: ShellChrome.sidebarWidth
    // Texts of the current language: commonSignOut and commonMore.
    property string signOutText
    property string moreText
    signal selected(int index)
    signal signOut()

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool wide: ShellChrome.isWide(windowWidth)
    readonly property Item page: pageLoader.item

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    PremiumSidebar {
        id: sidebar
        objectName: "sidebar"
        visible: root.wide
        width: root.sidebarWidth
        height: parent.height
        destinations: root.destinations
        selectedIndex: root.selectedIndex
        onSelected: index => root.selected(index)
    }

    ShellTopBar {
        id: topBar
        objectName: "topBar"
        visible: root.wide
        x: sidebar.width
        width: parent.width - x
        title: root.title
        userName: root.userName
        userSecondLine: root.userSecondLine
        signOutText: root.signOutText
        onSignOut: root.signOut()
    }

    ToolBar {
        id: appBar
        objectName: "appBar"
        visible: !root.wide
        width: parent.width
        Material.background: AppTheme.navy
        Material.foreground: AppTheme.lightOnDark
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                font: AppTheme.titleLarge
                color: AppTheme.lightOnDark
            }
            ToolButton {
                id: appBarSignOut
                objectName: "appBarSignOut"
                onClicked: root.signOut()
                ToolTip.visible: hovered
                ToolTip.text: root.signOutText
                contentItem: AppIcon {
                    name: "logout"
                    size: 24
                    color: AppTheme.lightOnDark
                }
            }
        }
    }

    Loader {
        id: pageLoader
        objectName: "sectionPage"
        x: root.wide ? sidebar.width : 0
        y: root.wide ? topBar.height : appBar.height
        width: parent.width - x
        height: parent.height - y - (root.wide ? 0 : bottomBar.height)
        sourceComponent: root.pages.length > 0
                         ? root.pages[ShellChrome.clampIndex(root.selectedIndex, root.pages.length)] : null
    }

    PremiumBottomNavBar {
        id: bottomBar
        objectName: "bottomBar"
        visible: !root.wide
        anchors.bottom: parent.bottom
        width: parent.width
        destinations: root.destinations
        selectedIndex: root.selectedIndex
        moreText: root.moreText
        onSelected: index => root.selected(index)
    }
}
