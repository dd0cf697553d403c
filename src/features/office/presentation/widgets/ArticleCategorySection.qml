// One category of the articles screen: the header (a small bar, the name in
// capitals, a chip with the number of articles and, for a category with a
// row, the delete icon), then the drop hint while it holds no article or a
// grid of cards (3 columns above 900 pixels of width, 2 above 560, else 1),
// all cells of one height; only the rows of cards within the list's view
// (viewTop, viewHeight) are made. The whole section takes the drop of an article
// of another category, and shows an orange border and a light orange fill
// while one hovers over it.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Rectangle {
    id: root

    required property ArticleSectionTile section
    required property ArticlesViewModel viewModel
    property var texts
    // The screen's drag copy, moved by the cards.
    property Item dragCopy
    property real cellHeight: 176
    // The list's view over this section, in the section's coordinates: the
    // grid makes the cards of the rows in it (and a screen's worth around).
    property real viewTop: 0
    property real viewHeight: 100000
    signal cardTapped(var articleId)
    signal deleteArticleClicked(var articleId)
    signal deleteCategoryClicked()

    readonly property bool highlighted: drop.containsDrag
    readonly property int columns: width > 900 ? 3 : width > 560 ? 2 : 1

    objectName: section ? "articleSection:" + section.name : ""
    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: highlighted ? AppTheme.withOpacity(AppTheme.accentOrange, 0.08) : "transparent"
    border.width: highlighted ? 2 : 0
    border.color: AppTheme.accentOrange

    DropArea {
        id: drop
        objectName: "articleSectionDrop"
        anchors.fill: parent
        keys: ["article"]
        onEntered: drag => drag.accepted = root.viewModel.acceptsDrop(drag.source.articleId, root.section.name)
        onDropped: event => {
            event.accept();
            root.viewModel.dropArticle(event.source.articleId, root.section.name);
        }
    }

    ColumnLayout {
        id: column
        x: 8
        y: 8
        width: root.width - 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            spacing: 8
            Rectangle {
                Layout.preferredWidth: 4
                Layout.preferredHeight: 20
                radius: 2
                color: AppTheme.accentOrange
            }
            Label {
                objectName: "articleSectionTitle"
                // As wide as its text, wrapping only where the header
                // leaves no room for it.
                Layout.maximumWidth: Math.max(40, column.width - 110)
                text: root.section?.title ?? ""
                font: AppTheme.titleSmall
                color: AppTheme.navy
                wrapMode: Text.WordWrap
            }
            Rectangle {
                implicitWidth: Math.max(24, countLabel.implicitWidth + 14)
                implicitHeight: 22
                radius: 11
                color: AppTheme.withOpacity(AppTheme.navy, 0.1)
                Label {
                    id: countLabel
                    objectName: "articleSectionCount"
                    anchors.centerIn: parent
                    text: root.section?.count ?? 0
                    font: AppTheme.labelSmall
                    color: AppTheme.navy
                }
            }
            Item {
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "articleSectionDelete"
                visible: root.section?.hasId ?? false
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                padding: 6
                contentItem: AppIcon { name: "delete_outline"; size: 20; color: AppTheme.onSurfaceVariant }
                ToolTip.visible: hovered
                ToolTip.text: root.texts ? root.texts.articlesDeleteCategory : ""
                onClicked: root.deleteCategoryClicked()
            }
        }

        Rectangle {
            objectName: "articleSectionEmpty"
            visible: root.section?.count === 0
            Layout.fillWidth: true
            implicitHeight: hint.implicitHeight + 32
            radius: 10
            color: AppTheme.withOpacity(AppTheme.navy, 0.05)
            border.width: 1
            border.color: AppTheme.hairline
            Label {
                id: hint
                objectName: "articleSectionDropHint"
                anchors.centerIn: parent
                width: parent.width - 32
                text: root.section?.dropHint ?? ""
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }

        Item {
            id: gridArea
            visible: (root.section?.count ?? 0) > 0
            Layout.fillWidth: true
            readonly property int gap: 12
            readonly property int rows: Math.ceil((root.section?.count ?? 0) / root.columns)
            implicitHeight: rows > 0 ? rows * (root.cellHeight + gap) - gap : 0
            // The rows in the list's view and a screen's worth on either side.
            readonly property real areaTop: column.y + gridArea.y
            readonly property real shownTop: Math.max(0, Math.min(implicitHeight, root.viewTop - root.viewHeight - areaTop))
            readonly property real shownBottom: Math.max(0, Math.min(implicitHeight, root.viewTop + 2 * root.viewHeight - areaTop))

            GridView {
                id: grid
                y: gridArea.shownTop
                width: gridArea.width + gridArea.gap
                height: gridArea.shownBottom - gridArea.shownTop
                contentY: gridArea.shownTop
                interactive: false
                cacheBuffer: 0
                cellWidth: width / root.columns
                cellHeight: root.cellHeight + gridArea.gap
                model: root.section?.cards ?? null

                delegate: ArticleCard {
                    required property ArticleCardTile tile
                    // The tile may go a moment before its delegate.
                    objectName: tile ? "articleCard:" + tile.card.id : ""
                    width: grid.cellWidth - gridArea.gap
                    height: root.cellHeight
                    card: tile ? tile.card : ({})
                    texts: root.texts
                    dragCopy: root.dragCopy
                    onTapped: root.cardTapped(card.id)
                    onDeleteClicked: root.deleteArticleClicked(card.id)
                }
            }
        }
    }
}
