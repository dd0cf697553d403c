// The title of a company settings card without an icon and the grey
// introduction under it (a card with an icon heads with SettingsCardHeader).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme

ColumnLayout {
    id: root

    property string title
    property string intro

    spacing: 8

    Label {
        Layout.fillWidth: true
        text: root.title
        font: AppTheme.titleMedium
        color: AppTheme.onSurface
        wrapMode: Text.WordWrap
    }
    Label {
        visible: root.intro !== ""
        Layout.fillWidth: true
        text: root.intro
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
}
