// The shadow of a rounded box: one of AppTheme's shadows (colour, offset,
// blur), cast by `target`, a sibling laid over it.
import QtQuick
import Qt5Compat.GraphicalEffects

RectangularGlow {
    required property Item target
    required property var shadow
    property real radius: 0

    x: target.x + shadow.offsetX
    y: target.y + shadow.offsetY
    width: target.width
    height: target.height
    glowRadius: shadow.blurRadius / 2
    spread: 0
    color: shadow.color
    cornerRadius: radius + glowRadius
}
