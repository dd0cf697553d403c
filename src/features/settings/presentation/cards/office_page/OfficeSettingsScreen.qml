// The office's settings section (OfficeSettingsScreen): the title bar over
// one scrolling column of cards, 16 apart, with a padding of 16, centred no
// wider than 1400 on the light grey page. Layout only: which cards show, and
// the view model of each, are the OfficeSettingsScreenViewModel's. Every card
// is made once and kept while the page shows (a column, not a recycling
// list), so what is typed in one survives scrolling and the cards that join
// or leave beside it.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

Item {
    id: root
    objectName: "officeSettingsScreen"

    required property OfficeSettingsScreenViewModel viewModel

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    // The title bar, and below it the page that scrolls.
    SectionTitleBar {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: root.viewModel.title
    }

    Flickable {
        id: page
        objectName: "settingsPage"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: content.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        MaxWidthContent {
            id: content
            y: 16
            x: 16
            // Never below nothing while the window is still being sized.
            width: Math.max(0, page.width - 32)
            height: cards.implicitHeight

            Column {
                id: cards
                objectName: "settingsCards"
                width: parent.width
                spacing: 16

                Repeater {
                    model: root.viewModel.cards

                    Loader {
                        id: host
                        required property string key
                        required property string page
                        required property bool takesTexts

                        objectName: "settingsCard_" + host.key.substring(host.key.indexOf(":") + 1)
                        width: cards.width
                        // A card whose view model says it shows nothing (the
                        // sample data's, with none to offer) takes no room.
                        visible: !(host.cardModel && host.cardModel.shown === false)

                        // The card's view model until the card takes it.
                        property QtObject cardModel: null

                        function load() {
                            if (host.cardModel)
                                return;
                            host.cardModel = root.viewModel.createCardViewModel(host.key, host);
                            const properties = { viewModel: host.cardModel };
                            if (host.takesTexts)
                                properties.texts = root.viewModel.tr;
                            host.setSource(host.page, properties);
                        }
                        Component.onCompleted: load()
                        onLoaded: {
                            // The texts follow the language from then on.
                            if (host.takesTexts)
                                host.item.texts = Qt.binding(() => root.viewModel.tr);
                            root.viewModel.handOverCardViewModel(host.cardModel, host.item);
                        }
                        onStatusChanged: if (host.status === Loader.Error)
                            root.viewModel.handOverCardViewModel(host.cardModel, null)
                    }
                }
            }
        }
    }
}
