// The dark gradient of the login page, the sidebar and the bottom bar: from
// the top-left corner to the bottom-right one.
import QtQuick
import Qt5Compat.GraphicalEffects
import Vantoro.Theme

LinearGradient {
    start: Qt.point(0, 0)
    end: Qt.point(width, height)
    gradient: Gradient {
        GradientStop { position: 0; color: AppTheme.darkGradientStart }
        GradientStop { position: 1; color: AppTheme.darkGradientEnd }
    }
}
