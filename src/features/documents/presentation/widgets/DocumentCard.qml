// The card of one document or safety sheet in a list: the avatar (with the
// unread dot), the title in the given weight, the grey subtitle and an item
// at the right (`trailing`: a chevron, a pill, a delete button). A tap emits
// clicked(); while the document is opening a small progress circle stands in
// front of the trailing item.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Documents

AbstractButton {
    id: root

    property string iconName
    property string title
    property string subtitle
    property bool unread: false
    property bool opening: false
    property int titleWeight: Font.Bold
    property alias trailing: trailingHolder.data

    implicitHeight: row.implicitHeight + 24
    hoverEnabled: true

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: root.down ? Qt.darker("white", 1.04) : (root.hovered ? "#FAFBFC" : "white")
        border.width: 1
        border.color: AppTheme.hairline
    }

    contentItem: Item {
        RowLayout {
            id: row
            x: 16
            y: 12
            width: parent.width - 28
            spacing: 14

            DocumentAvatar {
                Layout.alignment: Qt.AlignVCenter
                iconName: root.iconName
                unread: root.unread
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "documentTitle"
                    Layout.fillWidth: true
                    text: root.title
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
                    font.weight: root.titleWeight
                    color: AppTheme.onSurface
                }
                Label {
                    objectName: "documentSubtitle"
                    Layout.fillWidth: true
                    text: root.subtitle
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: "#757575"
                }
            }
            BusyIndicator {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                padding: 0
                visible: root.opening
                running: visible
            }
            Item {
                id: trailingHolder
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
    }
}
