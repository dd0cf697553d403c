// The centred state of a document list that shows no rows: a progress
// circle while loading, the error's text, or the empty icon over its grey
// text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    // "loading", "error", "empty" or "list" (nothing shown).
    property string listState
    property string errorText
    property string emptyText
    property string emptyIcon
    property color emptyIconColor: AppTheme.outline

    visible: listState !== "list"

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.listState === "loading"
        running: visible
    }
    Label {
        objectName: "listError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: root.listState === "error"
        text: root.errorText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.error
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: root.listState === "empty"
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            name: root.emptyIcon
            size: 56
            color: root.emptyIconColor
        }
        Label {
            objectName: "listEmpty"
            Layout.fillWidth: true
            text: root.emptyText
            font: AppTheme.bodyLarge
            color: "#757575"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
