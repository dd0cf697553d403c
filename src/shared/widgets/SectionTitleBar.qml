// The title bar of a section's screen: the title in navy on the page
// background, 56 high (more when the title wraps), with a hairline below;
// items given to it (icon buttons) line up at its right end.
import QtQuick
import QtQuick.Controls
import Vantoro.Theme

Rectangle {
    id: root

    property string title
    default property alias actions: actionRow.data
    // Room kept free at the right for actions placed over the bar.
    property real trailingSpace: 0

    implicitHeight: Math.max(56, titleLabel.implicitHeight + 24)
    color: AppTheme.pageBackground

    Label {
        id: titleLabel
        objectName: "sectionTitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16 + (actionRow.width > 0 ? actionRow.width + 8 : 0) + root.trailingSpace
        text: root.title
        font.pixelSize: AppTheme.titleLarge.pixelSize
        font.bold: true
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.withOpacity(AppTheme.navy, 0.12)
    }
}
