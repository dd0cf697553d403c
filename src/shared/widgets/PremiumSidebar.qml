// The sidebar of the wide frame: the dark gradient, the logo in white at
// the top, then one entry per destination in a scrollable column. The
// selected entry shows its icon and label in white and bold, with an orange
// bar along its left edge and a white tint; the others in the muted colour.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Widgets

Item {
    id: root

    // [{icon: <icon name>, label: <text>, anchor: <tour anchor id, optional>}, ...]
    property var destinations: []
    property int selectedIndex: 0
    signal selected(int index)

    implicitWidth: ShellChrome.sidebarWidth

    DarkGradient {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        VantoroLogoWidget {
            objectName: "sidebarLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            Layout.bottomMargin: 24
            size: 60
            stacked: true
            textColor: "white"
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.destinations
            spacing: 4

            delegate: AbstractButton {
                id: entry

                required property int index
                required property var modelData
                readonly property bool isSelected: index === root.selectedIndex

                objectName: "sidebarEntry" + index
                width: ListView.view.width
                // Two lines for a label too long for one.
                height: Math.max(48, sidebarLabel.implicitHeight + 16)
                onClicked: root.selected(index)

                TourAnchor {
                    anchors.fill: parent
                    anchorId: entry.modelData.anchor || ""
                }

                background: Rectangle {
                    color: entry.isSelected ? Qt.rgba(1, 1, 1, 0.08)
                                            : entry.hovered ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                    Rectangle {
                        visible: entry.isSelected
                        width: 3
                        height: parent.height
                        color: AppTheme.accentOrange
                    }
                }

                contentItem: RowLayout {
                    spacing: 14
                    opacity: entry.isSelected ? 1 : 0.75

                    AppIcon {
                        Layout.leftMargin: 20
                        name: entry.modelData.icon
                        size: 22
                        color: entry.isSelected ? "white" : AppTheme.mutedOnDark
                    }
                    Label {
                        id: sidebarLabel
                        Layout.fillWidth: true
                        Layout.rightMargin: 12
                        text: entry.modelData.label
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.bold: entry.isSelected
                        color: entry.isSelected ? "white" : AppTheme.mutedOnDark
                    }
                }
            }
        }
    }
}
