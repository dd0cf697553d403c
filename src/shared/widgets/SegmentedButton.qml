// Two or more segments side by side in one rounded outline, the chosen one
// filled and showing a tick in place of its icon. `segments` lists
// {label, icon, name} (name: the segment's objectName); choosing one emits
// activated, and the owner's binding of currentIndex shows the choice.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

Item {
    id: root

    property var segments: []
    property int currentIndex: 0
    signal activated(int index)

    // Opaque, so that the two shapes of a segment's fill do not add up.
    readonly property color chosenColor: Qt.tint("white", AppTheme.withOpacity(AppTheme.navy, 0.12))

    implicitHeight: 44

    Row {
        id: row
        anchors.fill: parent
        Repeater {
            id: repeater
            model: root.segments
            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool chosen: root.currentIndex === index
                readonly property bool first: index === 0
                readonly property bool last: index === repeater.count - 1
                objectName: modelData.name || ""
                text: modelData.label
                width: row.width / Math.max(1, repeater.count)
                height: row.height
                checkable: true
                checked: chosen
                onClicked: root.activated(index)
                background: Item {
                    Rectangle {
                        anchors.fill: parent
                        visible: segment.first || segment.last
                        radius: height / 2
                        color: segment.chosen ? root.chosenColor : "white"
                    }
                    // The inner side is square: the whole segment when it has
                    // neighbours on both sides.
                    Rectangle {
                        width: segment.first && segment.last ? 0
                               : segment.first || segment.last ? parent.width - parent.height / 2 : parent.width
                        height: parent.height
                        x: segment.first ? parent.width - width : 0
                        color: segment.chosen ? root.chosenColor : "white"
                    }
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    AppIcon {
                        visible: name !== ""
                        name: segment.chosen ? "check" : (segment.modelData.icon || "")
                        size: 18
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.maximumWidth: segment.width - 48
                        text: segment.text
                        elide: Text.ElideRight
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: AppTheme.outline
    }
    Repeater {
        model: Math.max(0, repeater.count - 1)
        Rectangle {
            required property int index
            x: (index + 1) * root.width / repeater.count
            width: 1
            height: root.height
            color: AppTheme.outline
        }
    }
}
