// One catalogue article on the articles screen: the product tile, the name
// (at most two lines), code, registration line, active ingredient, the dose
// chip and the stock line (red, with a warning icon, when critical, and a
// red outline around the card). A tap opens the article, the delete icon
// asks to delete it; dragging moves the screen's copy (`dragCopy`) with the
// pointer while the card stays faded in its cell. The copy itself (`isCopy`)
// has no delete icon and ignores taps.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    // articleCardTexts: id, name, code, registration, ingredient, dose,
    // stock, critical.
    property var card: ({})
    property var texts
    property bool isCopy: false
    // The screen's drag copy (ArticlesScreen's dragCopy).
    property Item dragCopy: null
    signal tapped()
    signal deleteClicked()

    readonly property bool dragged: area.drag.active
    readonly property bool critical: card.critical === true

    radius: 12
    color: "white"
    border.width: critical ? 2 : 1
    border.color: critical ? AppTheme.error : AppTheme.hairline
    opacity: dragged ? 0.35 : 1

    MouseArea {
        id: area
        objectName: "articleCardArea"
        anchors.fill: parent
        enabled: !root.isCopy && root.dragCopy !== null
        preventStealing: true
        drag.target: root.dragCopy
        drag.threshold: 4
        onPressed: mouse => root.dragCopy.prepare(root, mouse.x, mouse.y)
        onReleased: root.dragCopy.release()
        onClicked: root.tapped()
        drag.onActiveChanged: root.dragCopy.dragging = drag.active
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            radius: 10
            color: AppTheme.withOpacity(AppTheme.navy, 0.08)
            AppIcon {
                anchors.centerIn: parent
                name: "science"
                size: 28
                color: AppTheme.navy
            }
        }

        // A column, not a layout: each text takes the height its lines need
        // at the column's width (a wrapped name gets its second line).
        Column {
            id: textColumn
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Label {
                objectName: "articleName"
                width: textColumn.width - (root.isCopy ? 0 : 28)
                text: root.card.name || ""
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.bold: true
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "articleCode"
                width: textColumn.width
                text: root.card.code || ""
                font: AppTheme.labelSmall
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
            }
            Label {
                objectName: "articleRegistration"
                width: textColumn.width
                text: root.card.registration || ""
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
            }
            Label {
                objectName: "articleIngredient"
                width: textColumn.width
                text: root.card.ingredient || ""
                font: AppTheme.bodySmall
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
            Rectangle {
                width: Math.min(doseLabel.implicitWidth + 16, textColumn.width)
                height: doseLabel.implicitHeight + 6
                radius: height / 2
                color: AppTheme.withOpacity(AppTheme.navy, 0.08)
                Label {
                    id: doseLabel
                    objectName: "articleDose"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, textColumn.width - 16)
                    text: root.card.dose || ""
                    font: AppTheme.labelSmall
                    color: AppTheme.navy
                    elide: Text.ElideRight
                }
            }
            Row {
                width: textColumn.width
                spacing: 6
                AppIcon {
                    objectName: root.critical ? "articleStockWarning" : "articleStockBox"
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.critical ? "warning" : "inventory_2"
                    size: 16
                    color: root.critical ? AppTheme.error : AppTheme.onSurfaceVariant
                }
                Label {
                    objectName: "articleStock"
                    width: textColumn.width - 22
                    text: root.card.stock || ""
                    font.pixelSize: AppTheme.bodySmall.pixelSize
                    font.bold: root.critical
                    color: root.critical ? AppTheme.error : AppTheme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
        }
    }

    ToolButton {
        objectName: "articleDelete"
        visible: !root.isCopy
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        width: 36
        height: 36
        padding: 6
        contentItem: AppIcon { name: "delete_outline"; size: 20; color: AppTheme.onSurfaceVariant }
        ToolTip.visible: hovered
        ToolTip.text: root.texts ? root.texts.articlesDeleteArticle : ""
        onClicked: root.deleteClicked()
    }
}
