// A round push button with a caption (the larvicide screen's treated and
// not-treated buttons): a glossy radial gradient of the colour, a white rim,
// the lifted shadow and a white icon; the label below in navy and bold.
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property color color: AppTheme.accentOrange
    property string icon
    property string label
    property real diameter: 96
    signal clicked()

    implicitWidth: Math.max(diameter, caption.width)
    implicitHeight: diameter + 10 + caption.height

    ShadowBox {
        target: circle
        shadow: AppTheme.liftedShadow
        radius: root.diameter / 2
    }

    AbstractButton {
        id: circle
        objectName: "glossyCircle"
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.diameter
        height: root.diameter
        onClicked: root.clicked()
        scale: pressed ? 0.96 : 1

        background: Item {
            Rectangle {
                id: disc
                anchors.fill: parent
                radius: width / 2
                visible: false
            }
            RadialGradient {
                anchors.fill: parent
                source: disc
                horizontalOffset: -0.15 * width
                verticalOffset: -0.2 * height
                horizontalRadius: 1.15 * width
                verticalRadius: 1.15 * height
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.blend(root.color, "white", 0.38) }
                    GradientStop { position: 0.55; color: root.color }
                    GradientStop { position: 1; color: AppTheme.blend(root.color, "black", 0.22) }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.4)
                border.width: 1.5
            }
        }
        contentItem: AppIcon {
            name: root.icon
            size: 0.42 * root.diameter
            color: "white"
        }
    }

    Label {
        id: caption
        anchors.top: circle.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.diameter + 28)
        text: root.label
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        color: AppTheme.navy
    }
}
