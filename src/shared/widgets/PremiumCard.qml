// The white card of settings cards and of the technician's lists: corners of
// 16, a hairline border and the soft shadow, inside its outer margin. With
// `tappable`, a tap emits tapped() and its ripple stays inside the corners.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Qt5Compat.GraphicalEffects
import Vantoro.Theme

Item {
    id: root

    property real margin: 0
    property real padding: 16
    property bool tappable: false
    default property alias content: body.data
    signal tapped()

    implicitWidth: body.childrenRect.width + 2 * (padding + margin)
    implicitHeight: body.childrenRect.height + 2 * (padding + margin)

    ShadowBox {
        target: card
        shadow: AppTheme.softShadow
        radius: AppTheme.cardRadius
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: root.margin
        radius: AppTheme.cardRadius
        color: "white"
        border.color: AppTheme.hairline
        border.width: 1

        AbstractButton {
            id: touch
            anchors.fill: parent
            enabled: root.tappable
            onClicked: root.tapped()
            background: Item {
                // The ripple, cut to the card's rounded corners.
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: touch.width
                        height: touch.height
                        radius: AppTheme.cardRadius
                    }
                }
                Ripple {
                    width: touch.width
                    height: touch.height
                    pressed: touch.pressed
                    anchor: touch
                    // A card that takes no taps shows no hover either.
                    active: root.tappable && (touch.down || touch.visualFocus || touch.hovered)
                    color: touch.Material.rippleColor
                    clip: true
                }
            }
        }

        Item {
            id: body
            anchors.fill: parent
            anchors.margins: root.padding
        }
    }
}
