// The scrolling column of a member's settings page: one place per card of
// the page's view model, 16 apart, with the page's padding on every side. A
// place holds its card while the card is shown (its view model set) and
// takes no room otherwise; a card comes and goes in its place alone.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Settings

Flickable {
    id: root

    // SettingsPageCard objects, in order.
    required property var cards
    property real padding: 16

    objectName: "settingsPage"
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * root.padding
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: 16

        Repeater {
            model: root.cards

            Loader {
                id: place

                required property SettingsPageCard modelData

                objectName: "cardPlace_" + modelData.name
                Layout.fillWidth: true
                visible: status === Loader.Ready

                // A card is made at the column's width once the column has
                // one: a card laid out first narrower keeps the heights its
                // wrapped texts had then.
                readonly property bool sized: column.width > 0

                function mount() {
                    if (place.modelData.viewModel && place.sized)
                        place.setSource(place.modelData.page,
                                        { viewModel: place.modelData.viewModel, width: column.width });
                    else
                        place.source = "";
                }

                Component.onCompleted: mount()
                onSizedChanged: mount()
                onLoaded: item.objectName = "card_" + place.modelData.name

                Connections {
                    target: place.modelData
                    function onViewModelChanged() { place.mount(); }
                }
            }
        }
    }
}
