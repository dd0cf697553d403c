// The office's campaigns: the section's title bar (sectionCampaigns) over
// the two tabs (adulticide with a route icon, larvicide with a water drop), each the
// list in its state (progress, error, empty text, cards) with the floating
// button that opens its create dialog; the delete confirmation of a card.
// Layout only: every decision is OfficeCampaignsViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Campaigns

Item {
    id: root

    required property OfficeCampaignsViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias currentTab: tabs.currentIndex
    signal openCampaign(bool adulticide, var campaignId)

    function confirmDelete(adulticide, campaignId, name) {
        deleteDialog.adulticide = adulticide;
        deleteDialog.campaignId = campaignId;
        deleteDialog.message = root.tr.campaignDeleteBody(name);
        deleteDialog.open();
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    Connections {
        target: root.viewModel
        function onCreateDialogReady(dialog) {
            createComponent.createObject(root, { model: dialog }).open();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.sectionCampaigns
        }
        TabBar {
            id: tabs
            objectName: "campaignTabs"
            Layout.fillWidth: true
            Material.background: AppTheme.pageBackground
            Material.foreground: AppTheme.navy
            Material.accent: AppTheme.accentOrange

            Repeater {
                model: [
                    { icon: "route", text: root.tr.campaignAdulticide, name: "adulticideTabButton" },
                    { icon: "water_drop", text: root.tr.campaignLarvicide, name: "larvicideTabButton" }
                ]
                TabButton {
                    required property var modelData
                    objectName: modelData.name
                    contentItem: Row {
                        spacing: 8
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            size: 20
                            color: AppTheme.navy
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text
                            font: AppTheme.labelLarge
                            color: AppTheme.navy
                        }
                    }
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            Repeater {
                model: [root.viewModel.adulticideTab, root.viewModel.larvicideTab]

                Item {
                    id: tab
                    required property var modelData
                    readonly property CampaignTabViewModel list: modelData
                    objectName: list.adulticide ? "adulticideTab" : "larvicideTab"

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: visible
                        visible: tab.list.listState === "loading"
                    }
                    Label {
                        objectName: "campaignListMessage"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        visible: tab.list.listState === "error" || tab.list.listState === "empty"
                        text: tab.list.listState === "error" ? tab.list.errorText : tab.list.emptyText
                        color: tab.list.listState === "error" ? AppTheme.error : AppTheme.onSurfaceVariant
                        font: AppTheme.bodyLarge
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Flickable {
                        id: list
                        anchors.fill: parent
                        visible: tab.list.listState === "list"
                        // Room below the last card for the floating button.
                        contentHeight: cards.implicitHeight + 16 + 88
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}

                        Column {
                            id: cards
                            x: 16
                            y: 16
                            width: list.width - 32
                            spacing: 12
                            Repeater {
                                model: tab.list.cards
                                CampaignCard {
                                    required property var model
                                    objectName: "campaignCard:" + model.id
                                    width: cards.width
                                    card: model
                                    texts: root.tr
                                    iconName: tab.list.adulticide ? "route" : "water_drop"
                                    onOpenClicked: root.openCampaign(tab.list.adulticide, model.id)
                                    onDeleteClicked: root.confirmDelete(tab.list.adulticide, model.id,
                                                                        model.title)
                                }
                            }
                        }
                    }
                    ExtendedFloatingButton {
                        objectName: "campaignNewButton:" + (tab.list.adulticide ? "adulticide" : "larvicide")
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 16
                        iconName: "add"
                        text: root.tr.campaignNew
                        onClicked: root.viewModel.openCreateDialog(tab.list.adulticide)
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        id: deleteDialog
        objectName: "campaignDeleteDialog"
        property bool adulticide
        property var campaignId
        texts: root.tr
        title: root.tr.campaignDeleteTitle
        destructive: true
        filledConfirm: true
        confirmColor: AppTheme.accentOrange
        onAccepted: root.viewModel.deleteCampaign(adulticide, campaignId)
    }

    Component {
        id: createComponent
        CampaignCreateDialog {
            objectName: "campaignCreateDialog"
            texts: root.tr
            onClosed: {
                // The dialog goes before its model.
                const dialogModel = model;
                destroy();
                dialogModel.dispose();
            }
        }
    }
}
