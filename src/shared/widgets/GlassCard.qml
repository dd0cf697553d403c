// A frosted card on dark ground (the login card, the sign-up steps, the
// guided tour's panel): what lies behind it (`backdrop`, an item under the
// card) blurred, a white fill at 8 %, a 1-pixel white border at 22 % and a
// deep black shadow; the content inside the padding.
import QtQuick
import Qt5Compat.GraphicalEffects

Item {
    id: root

    // The item whose picture shows through the card, blurred.
    property Item backdrop
    property real padding: 24
    property real radius: 28
    default property alias content: body.data
    readonly property alias contentItem: body

    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    ShadowBox {
        target: glass
        shadow: ({ color: Qt.rgba(0, 0, 0, 0.35), offsetX: 0, offsetY: 20, blurRadius: 40 })
        radius: root.radius
    }

    Item {
        id: glass
        anchors.fill: parent

        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            sourceItem: root.backdrop
            visible: false
            // Follows the card over the backdrop (scrolling, resizing): read
            // once per frame, before it is drawn.
            Connections {
                target: root.Window.window
                enabled: root.backdrop !== null
                function onAfterAnimating() {
                    const rect = root.mapToItem(root.backdrop, 0, 0, root.width, root.height);
                    if (rect !== behind.sourceRect)
                        behind.sourceRect = rect;
                }
            }
        }

        GaussianBlur {
            id: blurred
            anchors.fill: parent
            source: behind
            radius: 48
            samples: 97
            deviation: 24
            visible: false
        }

        OpacityMask {
            anchors.fill: parent
            visible: root.backdrop !== null
            source: blurred
            maskSource: Rectangle {
                width: glass.width
                height: glass.height
                radius: root.radius
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: Qt.rgba(1, 1, 1, 0.08)
            border.color: Qt.rgba(1, 1, 1, 0.22)
            border.width: 1
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
