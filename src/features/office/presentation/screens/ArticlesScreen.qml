// The articles section of the office (ArticlesScreen): the title bar with
// the new-category and warehouse buttons, the catalogue in one section per
// category (no wider than 1,400 pixels), the floating button of a new
// article, the copy of a dragged card, and the new-category and delete
// dialogs. The warehouse page is pushed over the section; its way back
// returns here. Layout only: every decision is the ArticlesViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property ArticlesViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias stack: stack

    function openWarehouse() {
        stack.push(warehousePage);
    }

    StackView {
        id: stack
        objectName: "articlesStack"
        anchors.fill: parent
        initialItem: catalogue
    }

    Component {
        id: warehousePage
        WarehouseScreen {
            id: page
            objectName: "warehouseScreen"
            viewModel: root.viewModel.createWarehouseViewModel(page)
            onBack: stack.pop()
        }
    }

    Component {
        id: catalogue

        Item {
            objectName: "articlesCatalogue"

            Rectangle {
                anchors.fill: parent
                color: AppTheme.pageBackground
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                SectionTitleBar {
                    objectName: "articlesBar"
                    Layout.fillWidth: true
                    title: root.tr.articlesTitle

                    ToolButton {
                        objectName: "articlesNewCategoryButton"
                        contentItem: AppIcon { name: "create_new_folder"; size: 24; color: AppTheme.navy }
                        ToolTip.visible: hovered
                        ToolTip.text: root.tr.articlesNewCategory
                        onClicked: newCategoryDialog.open()
                    }
                    ToolButton {
                        objectName: "articlesWarehouseButton"
                        contentItem: AppIcon { name: "all_inbox"; size: 24; color: AppTheme.navy }
                        ToolTip.visible: hovered
                        ToolTip.text: root.tr.articlesWarehouseTooltip
                        onClicked: root.openWarehouse()
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        objectName: "articlesLoading"
                        anchors.centerIn: parent
                        running: visible
                        visible: root.viewModel.listState === "loading"
                    }
                    Label {
                        objectName: "articlesError"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 32)
                        visible: root.viewModel.listState === "error"
                        text: root.viewModel.errorText
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.error
                    }
                    // Sections, and the cards inside each, are made as they
                    // scroll into view: thousands of articles never exist as
                    // items at once.
                    ListView {
                        id: list
                        objectName: "articlesList"
                        anchors.fill: parent
                        visible: root.viewModel.listState === "list"
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        topMargin: 8
                        // Room for the floating button under the last section.
                        bottomMargin: 16 + 88
                        spacing: 8
                        model: root.viewModel.sections
                        ScrollBar.vertical: ScrollBar {}

                        delegate: Item {
                            id: sectionSlot
                            required property ArticleSectionTile tile
                            width: ListView.view.width
                            height: sectionView.height

                            MaxWidthContent {
                                width: parent.width
                                height: sectionView.height

                                ArticleCategorySection {
                                    id: sectionView
                                    x: 8
                                    width: parent.width - 16
                                    height: implicitHeight
                                    section: sectionSlot.tile
                                    viewModel: root.viewModel
                                    texts: root.tr
                                    dragCopy: cardCopy
                                    // The part of the list's view over this section.
                                    viewTop: list.contentY - sectionSlot.y
                                    viewHeight: list.height
                                    onCardTapped: articleId => root.viewModel.openArticleForm(root, articleId)
                                    onDeleteArticleClicked: articleId => {
                                        deleteArticleDialog.articleId = articleId;
                                        deleteArticleDialog.message = root.viewModel.deleteArticleMessage(articleId);
                                        deleteArticleDialog.open();
                                    }
                                    onDeleteCategoryClicked: {
                                        deleteCategoryDialog.categoryId = sectionSlot.tile.categoryId;
                                        deleteCategoryDialog.title = root.tr.articlesDeleteCategoryTitle(sectionSlot.tile.name);
                                        deleteCategoryDialog.message = root.viewModel.deleteCategoryMessage(sectionSlot.tile.count);
                                        deleteCategoryDialog.open();
                                    }
                                }
                            }
                        }
                    }
                }
            }

            ExtendedFloatingButton {
                objectName: "articlesNewArticleButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                iconName: "add"
                text: root.tr.articlesNewArticle
                onClicked: root.viewModel.openArticleForm(root, 0)
            }

            // The copy of a dragged card, as large as the card, that follows
            // the pointer from the point where the card was grabbed; it
            // carries the article to the section it is dropped on.
            ArticleCard {
                id: cardCopy
                objectName: "articleDragCopy"

                property var articleId: null
                property bool dragging: false

                function prepare(source, grabX, grabY) {
                    const at = source.mapToItem(parent, 0, 0);
                    cardCopy.x = at.x;
                    cardCopy.y = at.y;
                    cardCopy.width = source.width;
                    cardCopy.height = source.height;
                    cardCopy.card = source.card;
                    cardCopy.articleId = source.card.id;
                    cardCopy.Drag.hotSpot.x = grabX;
                    cardCopy.Drag.hotSpot.y = grabY;
                }
                function release() {
                    if (cardCopy.Drag.active)
                        cardCopy.Drag.drop();
                    cardCopy.dragging = false;
                }

                isCopy: true
                texts: root.tr
                visible: dragging
                opacity: 0.8
                z: 10
                Drag.active: dragging
                Drag.keys: ["article"]
                Drag.source: cardCopy
            }

            Dialog {
                id: newCategoryDialog
                objectName: "newCategoryDialog"
                title: root.tr.articlesNewCategory
                modal: true
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(420, parent ? parent.width - 32 : 420)
                onAboutToShow: categoryName.text = ""
                onOpened: categoryName.forceActiveFocus()
                onAccepted: root.viewModel.createCategory(categoryName.text)

                contentItem: OfficeTextField {
                    id: categoryName
                    objectName: "newCategoryName"
                    label: root.tr.articlesCategoryName
                    onAccepted: newCategoryDialog.accept()
                }
                footer: DialogButtonBox {
                    alignment: Qt.AlignRight
                    Button {
                        objectName: "newCategoryCancel"
                        flat: true
                        text: root.tr.commonCancel
                        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                    }
                    Button {
                        objectName: "newCategoryCreate"
                        flat: true
                        text: root.tr.commonCreate
                        Material.foreground: AppTheme.navy
                        DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                    }
                }
            }

            ConfirmationDialog {
                id: deleteCategoryDialog
                objectName: "deleteCategoryDialog"
                property var categoryId: 0
                texts: root.tr
                destructive: true
                filledConfirm: true
                confirmColor: AppTheme.accentOrange
                onAccepted: root.viewModel.deleteCategory(categoryId)
            }
            ConfirmationDialog {
                id: deleteArticleDialog
                objectName: "deleteArticleDialog"
                property var articleId: 0
                texts: root.tr
                title: root.tr.articlesDeleteArticleTitle
                destructive: true
                filledConfirm: true
                confirmColor: AppTheme.accentOrange
                onAccepted: root.viewModel.deleteArticle(articleId)
            }
        }
    }
}
