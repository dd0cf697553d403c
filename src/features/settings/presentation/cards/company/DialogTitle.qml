// The title of a company card's dialog, wrapping over several lines where
// the style's would be cut (a long company or activity name).
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Label {
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    bottomPadding: 4
    wrapMode: Text.WordWrap
    font.pixelSize: 18
    font.weight: Font.DemiBold
    color: AppTheme.onSurface
}
