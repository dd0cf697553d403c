// One certification badge: a box 140 wide with a light tint, holding the
// image (124 × 70, cropped to fill, corners of 8; MissingImagePlaceholder
// when there is none), the title in bold on one line, and the orange delete
// button, which emits deleteRequested().
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    required property var badge
    property var texts
    signal deleteRequested()

    objectName: "certificationChip:" + badge.id
    width: 140
    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: AppTheme.withOpacity(AppTheme.navy, 0.05)

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 4

        Item {
            Layout.preferredWidth: 124
            Layout.preferredHeight: 70
            Image {
                id: image
                objectName: "certificationImage"
                anchors.fill: parent
                source: LocalImages.address(root.badge.imagePath)
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(248, 140)
                visible: status === Image.Ready
                // The corners of 8.
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: image.width
                        height: image.height
                        radius: 8
                    }
                }
            }
            MissingImagePlaceholder {
                anchors.fill: parent
                visible: image.status !== Image.Ready
            }
        }
        Label {
            objectName: "certificationTitle"
            Layout.fillWidth: true
            text: root.badge.title
            font.pixelSize: 12
            font.bold: true
            color: AppTheme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ToolButton {
            objectName: "certificationDelete"
            Layout.alignment: Qt.AlignRight
            Layout.preferredHeight: 32
            Layout.preferredWidth: 32
            padding: 4
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: root.texts ? root.texts.commonDelete : ""
            onClicked: root.deleteRequested()
            contentItem: AppIcon {
                name: "delete"
                size: 20
                color: AppTheme.accentOrange
            }
        }
    }
}
