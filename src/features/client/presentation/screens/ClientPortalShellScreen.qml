// The client portal, the page of "/client/<clientId>": the white top bar
// with the logo, the client chip and sign-out, over the body: a centred
// progress circle while the client row loads, the error or clientNotFound
// (under the same bar, whose sign-out still works), or the white tab strip
// with the navy indicator over the tabs' pages on the page background. All
// pages stay mounted while the tabs show. Layout only: the states, the chip,
// the badge, the selection and the pages' view models are the
// ClientPortalShellViewModel's. The support tab stacks a ticket's page over
// its list: `innerStack` is the shown tab's own stack, which the window's
// ways back pop before the router's.
//
//   ClientPortalShellScreen {
//       viewModel: app.createClientPortalShellViewModel(page, page.id)
//       controller: page.controller   // RouterController
//   }

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Client

Item {
    id: root

    required property ClientPortalShellViewModel viewModel
    property RouterController controller
    readonly property var tr: viewModel.tr
    // The shown tab's page, and its own stack of pages when it has one (its
    // `stack`).
    property Item tabPage: null
    readonly property StackView innerStack: root.tabPage && root.tabPage.stack
                                            ? root.tabPage.stack : null

    objectName: "clientPortal"

    // The portal is shown: once its client row is there it becomes the
    // guided tour's section switcher and offers the client's tour.
    Component.onCompleted: root.viewModel.shown(root.Window.window)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The top bar.
        Rectangle {
            objectName: "clientPortalTopBar"
            Layout.fillWidth: true
            implicitHeight: 56
            color: "white"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.hairline
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 8

                VantoroLogoWidget {
                    objectName: "clientPortalLogo"
                    stacked: false
                    size: 26
                    Layout.alignment: Qt.AlignVCenter
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }

                // The client chip: as wide as its name where there is room; a
                // long name takes a second line rather than being cut.
                Rectangle {
                    objectName: "clientChip"
                    Layout.alignment: Qt.AlignVCenter
                    Layout.fillWidth: true
                    Layout.minimumWidth: 32
                    Layout.maximumWidth: chipRow.implicitWidth + 12
                    Layout.preferredHeight: Math.max(32, chipName.implicitHeight + 8)
                    radius: 16
                    color: AppTheme.pageBackground
                    border.color: AppTheme.hairline

                    RowLayout {
                        id: chipRow
                        anchors.fill: parent
                        anchors.leftMargin: 5
                        anchors.rightMargin: 7
                        spacing: 6

                        Rectangle {
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            radius: 11
                            color: AppTheme.navy

                            Label {
                                objectName: "clientChipInitial"
                                anchors.centerIn: parent
                                text: root.viewModel.chipInitial
                                color: "white"
                                font.pixelSize: 10
                                font.weight: Font.ExtraBold
                            }
                        }

                        Label {
                            id: chipName
                            objectName: "clientChipName"
                            visible: root.viewModel.clientLoaded
                            Layout.fillWidth: true
                            text: root.viewModel.chipName
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: AppTheme.navy
                            font.pixelSize: 12
                            font.bold: true
                        }
                    }
                }

                // Sign-out; on a narrow window its icon alone, with the text
                // as its tooltip, as the narrow frames of the other roles.
                AbstractButton {
                    id: signOut
                    objectName: "clientSignOut"
                    readonly property bool narrow: !ShellChrome.isWide(root.width)
                    Layout.alignment: Qt.AlignVCenter
                    Layout.preferredHeight: 36
                    leftPadding: narrow ? 9 : 10
                    rightPadding: narrow ? 9 : 12
                    Accessible.name: root.tr.commonSignOut
                    ToolTip.visible: narrow && hovered
                    ToolTip.text: root.tr.commonSignOut
                    onClicked: root.controller.signOut()
                    background: Rectangle {
                        radius: AppTheme.buttonRadius
                        color: AppTheme.withOpacity(AppTheme.navy, signOut.hovered ? 0.12 : 0.06)
                    }
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon {
                            name: "logout"
                            size: 18
                            color: AppTheme.navy
                        }
                        Label {
                            visible: !signOut.narrow
                            text: root.tr.commonSignOut
                            color: AppTheme.navy
                            font: AppTheme.labelLarge
                        }
                    }
                }
            }
        }

        Loader {
            objectName: "clientPortalBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.viewModel.state === "tabs" ? tabsBody
                           : root.viewModel.state === "loading" ? loadingBody : messageBody
        }
    }

    Component {
        id: loadingBody

        Item {
            BusyIndicator {
                objectName: "clientPortalProgress"
                anchors.centerIn: parent
                Material.accent: AppTheme.navy
            }
        }
    }

    Component {
        id: messageBody

        Item {
            Label {
                objectName: "clientPortalMessage"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.viewModel.state === "error" ? root.viewModel.errorText : root.tr.clientNotFound
                color: AppTheme.onSurfaceVariant
                font: AppTheme.bodyLarge
            }
        }
    }

    Component {
        id: tabsBody

        ColumnLayout {
            spacing: 0

            // The tab strip.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: tabBar.implicitHeight
                color: "white"

                TabBar {
                    id: tabBar
                    objectName: "clientTabBar"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    background: null
                    Material.accent: AppTheme.navy
                    currentIndex: root.viewModel.currentIndex
                    onCurrentIndexChanged: root.viewModel.select(currentIndex)

                    Repeater {
                        model: root.viewModel.tabs

                        TabButton {
                            id: tab

                            required property int index
                            required property var modelData

                            objectName: "clientTab" + index
                            width: implicitWidth
                            implicitHeight: 72
                            leftPadding: 16
                            rightPadding: 16
                            onClicked: root.viewModel.select(index)

                            contentItem: ColumnLayout {
                                spacing: 4
                                readonly property color tint: tab.checked ? AppTheme.navy : "#757575"

                                // The tour anchor of the tab.
                                Item {
                                    objectName: tab.modelData.anchor
                                    Layout.alignment: Qt.AlignHCenter
                                    implicitWidth: 24
                                    implicitHeight: 24

                                    TourAnchor {
                                        anchors.fill: parent
                                        anchorId: tab.modelData.anchor
                                    }

                                    AppIcon {
                                        anchors.fill: parent
                                        name: tab.modelData.icon
                                        size: 24
                                        color: parent.parent.tint
                                    }

                                    // The unread badge of the documents tab.
                                    Rectangle {
                                        readonly property bool documents: tab.index === root.viewModel.documentsTabIndex
                                        objectName: documents ? "documentsBadge" : ""
                                        visible: documents && root.viewModel.badgeText !== ""
                                        // Beside the icon's top right corner.
                                        x: parent.width
                                        y: -6
                                        height: 16
                                        width: Math.max(16, badgeLabel.implicitWidth + 8)
                                        radius: 8
                                        color: AppTheme.accentOrange

                                        Label {
                                            id: badgeLabel
                                            objectName: parent.documents ? "documentsBadgeText" : ""
                                            anchors.centerIn: parent
                                            text: root.viewModel.badgeText
                                            color: "white"
                                            font.pixelSize: 10
                                            font.bold: true
                                        }
                                    }
                                }

                                Label {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: tab.modelData.label
                                    color: parent.tint
                                    font: AppTheme.labelLarge
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.hairline
            }

            StackLayout {
                objectName: "clientPages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: root.viewModel.currentIndex

                Repeater {
                    model: root.viewModel.tabCount

                    Loader {
                        id: host

                        required property int index

                        objectName: "clientPage" + index

                        function load() {
                            host.source = "";
                            const pageModel = root.viewModel.createPageViewModel(host.index, host);
                            host.setSource(root.viewModel.pagePath(host.index), { viewModel: pageModel });
                        }
                        // The shown tab tells the portal its page.
                        function offerPage() {
                            if (host.index === root.viewModel.currentIndex)
                                root.tabPage = host.item;
                        }

                        Component.onCompleted: host.load()
                        onItemChanged: host.offerPage()
                        Component.onDestruction: {
                            if (root.tabPage === host.item)
                                root.tabPage = null;
                        }

                        Connections {
                            target: root.viewModel
                            function onPageOutdated(index) {
                                if (index === host.index)
                                    host.load();
                            }
                            function onCurrentIndexChanged() { host.offerPage(); }
                        }
                    }
                }
            }
        }
    }
}
