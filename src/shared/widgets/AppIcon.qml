// One icon of the icon font, by its name ("logout", "visibility"), as a
// square of the given size.
import QtQuick
import Vantoro.Theme

Text {
    property string name
    property real size: 24

    width: size
    height: size
    text: name
    font.family: AppTheme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
