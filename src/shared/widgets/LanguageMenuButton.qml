// The language drop-down of the login and sign-up pages: a language icon,
// the effective language's native name in bold and a drop-down arrow, all in
// the given colour; its menu offers the device's language, a divider, then
// the nine languages, the current choice marked with a check. What is shown
// and what a choice does come from the LanguageMenuController.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Vantoro.Widgets

Item {
    id: root

    required property LanguageMenuController controller
    property color color: "white"
    readonly property alias menu: menu

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    // One entry of the menu, 48 pixels high; every name leaves room for the
    // check mark so that the names line up.
    component Entry: MenuItem {
        id: entry

        required property LanguageMenuController controller
        required property string value
        readonly property bool selected: value === controller.selectedValue

        height: 48
        leftPadding: 16 + 24 + 12
        font.bold: selected
        onTriggered: controller.choose(value)

        Shape {
            visible: entry.selected
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            ShapePath {
                strokeColor: entry.Material.accentColor
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 4; startY: 12.5
                PathLine { x: 9.5; y: 18 }
                PathLine { x: 20; y: 7 }
            }
        }
    }

    ToolButton {
        id: button

        anchors.fill: parent
        ToolTip.visible: hovered
        ToolTip.text: root.controller.tooltip
        onClicked: menu.open()

        contentItem: RowLayout {
            spacing: 6

            // A globe: the outline, one meridian and the equator.
            Shape {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                ShapePath {
                    strokeColor: root.color
                    strokeWidth: 1.6
                    fillColor: "transparent"
                    PathAngleArc { centerX: 10; centerY: 10; radiusX: 8.5; radiusY: 8.5; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: root.color
                    strokeWidth: 1.4
                    fillColor: "transparent"
                    PathAngleArc { centerX: 10; centerY: 10; radiusX: 3.6; radiusY: 8.5; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: root.color
                    strokeWidth: 1.4
                    startX: 1.5; startY: 10
                    PathLine { x: 18.5; y: 10 }
                }
            }

            Label {
                text: root.controller.currentName
                color: root.color
                font.bold: true
            }

            // The drop-down arrow.
            Shape {
                Layout.preferredWidth: 12
                Layout.preferredHeight: 8
                ShapePath {
                    strokeColor: root.color
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: 1.5; startY: 1.5
                    PathLine { x: 6; y: 6.5 }
                    PathLine { x: 10.5; y: 1.5 }
                }
            }
        }
    }

    Menu {
        id: menu

        // As wide as the widest entry, so that no language name is cut.
        readonly property real widestEntry: {
            let widest = 0;
            for (let i = 0; i < count; ++i) {
                const item = itemAt(i);
                if (item)
                    widest = Math.max(widest, item.implicitWidth);
            }
            return widest;
        }

        y: button.height
        width: Math.max(implicitWidth, widestEntry + leftPadding + rightPadding)

        Entry {
            controller: root.controller
            text: root.controller.deviceText
            value: ""
        }

        MenuSeparator {}
    }

    // The nine languages' entries, each put in the menu at its place in the
    // table. Made over several frames (a page made beneath the splash), they
    // come in any order, and the menu appends whatever is added to it: each
    // goes after the divider and the entries of the languages before it.
    Instantiator {
        id: languages

        model: root.controller.languageItems

        delegate: Entry {
            required property var modelData

            controller: root.controller
            text: modelData.text
            value: modelData.value
        }

        onObjectAdded: (index, entry) => {
            let at = 2;
            for (let i = 0; i < index; ++i) {
                if (languages.objectAt(i))
                    ++at;
            }
            menu.insertItem(at, entry);
        }
    }
}
