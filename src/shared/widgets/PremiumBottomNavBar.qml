// The bottom navigation of the narrow frame: 64 high on the dark gradient
// with a shadow cast upwards. Up to five destinations show as entries; with
// six or more, four (the pinned ones and the first of the others) and an
// overflow entry ("more") that opens a sheet listing the rest. The highlighted entry carries the orange
// indicator; icons and labels are white when highlighted, muted otherwise.
// While it shows, snack bars stand above it.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Widgets

Item {
    id: root

    // [{icon: <icon name>, label: <text>, anchor: <tour anchor id, optional>}, ...]
    property var destinations: []
    property int selectedIndex: 0
    // Destination indices that stay entries of their own when the bar folds.
    property var pinned: []
    property string moreText
    signal selected(int index)

    readonly property int count: destinations.length
    readonly property int highlightedEntry: ShellChrome.highlightedEntry(selectedIndex, count, pinned)
    readonly property alias overflowSheet: sheet

    implicitHeight: ShellChrome.bottomBarHeight

    // The snack bars stand above the bar while it shows.
    Binding {
        target: ShellChrome
        property: "bottomBarInset"
        value: root.height
        when: root.visible && root.height > 0
    }

    // The shadow cast upwards.
    Rectangle {
        anchors.bottom: parent.top
        width: parent.width
        height: 12
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppTheme.withOpacity(AppTheme.darkGradientStart, 0.18) }
        }
    }

    DarkGradient {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: ShellChrome.bottomEntries(root.count, root.pinned)

            delegate: AbstractButton {
                id: entry

                required property var modelData
                readonly property int entryIndex: modelData.index
                readonly property bool isOverflow: modelData.overflow
                readonly property bool highlighted: entryIndex === root.highlightedEntry
                readonly property color tint: highlighted ? "white" : AppTheme.mutedOnDark

                objectName: isOverflow ? "bottomOverflow" : "bottomEntry" + entryIndex
                Layout.fillWidth: true
                Layout.fillHeight: true
                onClicked: {
                    if (ShellChrome.opensOverflowSheet(entryIndex, root.count))
                        sheet.open();
                    else
                        root.selected(entryIndex);
                }

                TourAnchor {
                    anchors.fill: parent
                    anchorId: entry.isOverflow ? "" : (root.destinations[entry.entryIndex].anchor || "")
                }

                background: null
                contentItem: Item {
                    Rectangle {
                        id: indicator
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 6
                        width: 52
                        height: 28
                        radius: 14
                        color: AppTheme.accentOrange
                        visible: entry.highlighted
                    }
                    AppIcon {
                        anchors.centerIn: indicator
                        name: entry.isOverflow ? "more_horiz" : root.destinations[entry.entryIndex].icon
                        size: 22
                        color: entry.tint
                    }
                    // A long label takes a second line, broken between
                    // words; the size stays that of every other label.
                    Label {
                        anchors.top: indicator.bottom
                        anchors.topMargin: 2
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 1
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width - 4
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        lineHeight: 0.85
                        text: entry.isOverflow ? root.moreText : root.destinations[entry.entryIndex].label
                        font.pixelSize: 10
                        font.weight: entry.highlighted ? Font.DemiBold : Font.Medium
                        color: entry.tint
                    }
                }
            }
        }
    }

    // The overflow sheet: one entry per folded destination.
    ModalBottomSheet {
        id: sheet
        objectName: "overflowSheet"

        Repeater {
            model: ShellChrome.overflowIndices(root.count, root.pinned)

            delegate: ItemDelegate {
                id: sheetEntry

                required property int modelData
                readonly property bool isSelected: modelData === root.selectedIndex

                objectName: "sheetEntry" + modelData
                Layout.fillWidth: true
                highlighted: isSelected
                onClicked: {
                    sheet.close();
                    root.selected(modelData);
                }
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon {
                        name: root.destinations[sheetEntry.modelData].icon
                        size: 22
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.destinations[sheetEntry.modelData].label
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.bold: sheetEntry.isSelected
                        color: AppTheme.navy
                    }
                }
                background: Rectangle {
                    color: sheetEntry.isSelected ? AppTheme.withOpacity(AppTheme.navy, 0.08) : "transparent"
                }
            }
        }
    }
}
