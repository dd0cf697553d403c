// A hint in grey where a list of the campaigns screen is empty.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Label {
    property string hint

    text: hint
    wrapMode: Text.WordWrap
    color: "grey"
    font: AppTheme.bodyMedium
    topPadding: 8
    bottomPadding: 8
}
