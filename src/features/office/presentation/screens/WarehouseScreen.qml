// The warehouse page (WarehouseScreen), pushed over the articles section: a
// navy bar with the way back and warehouseTitle; under it the movement card
// (the product search field over the company's stock rows, the chosen
// article's preview, load or discharge, quantity, reason and the button)
// and the stock levels of every article, critical ones first. Layout only:
// every decision is the WarehouseViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician
import Vantoro.Office

Item {
    id: root

    required property WarehouseViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property color criticalRed: AppTheme.error
    signal back()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ToolBar {
        id: bar
        objectName: "warehouseBar"
        width: parent.width
        Material.background: AppTheme.navy
        Material.foreground: "white"
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                onClicked: root.back()
                contentItem: AppIcon {
                    name: "arrow_back"
                    size: 24
                    color: "white"
                }
            }
            Label {
                objectName: "warehouseBarTitle"
                Layout.fillWidth: true
                Layout.rightMargin: 16
                text: root.tr.warehouseTitle
                font: AppTheme.titleLarge
                color: "white"
                elide: Text.ElideRight
            }
        }
    }

    Item {
        anchors.fill: parent
        anchors.topMargin: bar.height

        BusyIndicator {
            objectName: "warehouseLoading"
            anchors.centerIn: parent
            running: visible
            visible: root.viewModel.listState === "loading"
        }
        Label {
            objectName: "warehouseError"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: root.viewModel.listState === "error"
            text: root.viewModel.articles.error
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: AppTheme.error
        }

        Flickable {
            id: list
            objectName: "warehouseList"
            anchors.fill: parent
            visible: root.viewModel.listState === "list"
            contentHeight: content.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                x: Math.max(16, (list.width - width) / 2)
                y: 16
                width: Math.min(list.width - 32, 900)
                spacing: 12

                PremiumCard {
                    objectName: "movementCard"
                    Layout.fillWidth: true

                    ColumnLayout {
                        width: parent.width
                        spacing: 12

                        Label {
                            Layout.fillWidth: true
                            text: root.tr.warehouseRecordMovement
                            font: AppTheme.titleMedium
                            color: AppTheme.navy
                            wrapMode: Text.WordWrap
                        }

                        ProductSearchField {
                            id: searchField
                            objectName: "warehouseSearchField"
                            Layout.fillWidth: true
                            texts: root.tr
                            label: root.tr.warehouseSearchArticle
                            items: root.viewModel.stockItems.value ? root.viewModel.stockItems.value : []
                            targets: ({})
                            activity: ""
                            selectedArticleCode: root.viewModel.selectedCode
                            initialText: root.viewModel.selectedName
                            onSelected: code => root.viewModel.selectArticle(code)
                        }

                        Rectangle {
                            objectName: "articlePreview"
                            Layout.fillWidth: true
                            visible: root.viewModel.hasSelection
                            implicitHeight: previewColumn.implicitHeight + 24
                            radius: 12
                            color: "white"
                            border.width: 1
                            border.color: AppTheme.outlineVariant

                            ColumnLayout {
                                id: previewColumn
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 6
                                Label {
                                    objectName: "previewName"
                                    Layout.fillWidth: true
                                    text: root.viewModel.selectedName
                                    font.pixelSize: 16
                                    font.weight: Font.Bold
                                    color: AppTheme.onSurface
                                    wrapMode: Text.WordWrap
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 16
                                    Repeater {
                                        model: root.viewModel.previewItems
                                        Row {
                                            id: previewItem
                                            required property var modelData
                                            spacing: 0
                                            Label {
                                                text: previewItem.modelData.label + ": "
                                                font: AppTheme.bodyMedium
                                                color: AppTheme.onSurfaceVariant
                                            }
                                            Label {
                                                objectName: "previewValue"
                                                text: previewItem.modelData.value
                                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                                font.weight: Font.Bold
                                                color: previewItem.modelData.critical ? root.criticalRed : AppTheme.onSurface
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        SegmentedButton {
                            objectName: "directionSelector"
                            Layout.fillWidth: true
                            segments: [
                                { label: root.tr.movementLoad, icon: "arrow_downward", name: "directionLoad" },
                                { label: root.tr.movementDischarge, icon: "arrow_upward", name: "directionDischarge" }
                            ]
                            currentIndex: root.viewModel.direction
                            onActivated: index => root.viewModel.direction = index
                        }

                        FormTextField {
                            objectName: "warehouseQuantityField"
                            Layout.fillWidth: true
                            label: root.viewModel.quantityLabel
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: root.viewModel.quantity
                            onEdited: text => root.viewModel.quantity = text
                        }
                        FormTextField {
                            objectName: "warehouseReasonField"
                            Layout.fillWidth: true
                            label: root.tr.warehouseReason
                            // Under the field, where a long hint wraps.
                            helperText: root.tr.warehouseReasonHint
                            text: root.viewModel.reason
                            onEdited: text => root.viewModel.reason = text
                        }

                        Button {
                            id: submitButton
                            objectName: "warehouseSubmit"
                            Layout.fillWidth: true
                            highlighted: true
                            enabled: root.viewModel.canSubmit
                            onClicked: root.viewModel.submit()
                            contentItem: Item {
                                implicitHeight: 24
                                implicitWidth: submitLabel.implicitWidth
                                Label {
                                    id: submitLabel
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, parent.width)
                                    visible: !root.viewModel.submitting
                                    text: root.tr.warehouseRecordMovement
                                    elide: Text.ElideRight
                                    font: AppTheme.labelLarge
                                    color: submitButton.enabled ? "white" : AppTheme.onSurfaceVariant
                                }
                                BusyIndicator {
                                    objectName: "warehouseSubmitBusy"
                                    anchors.centerIn: parent
                                    width: 24
                                    height: 24
                                    padding: 0
                                    running: root.viewModel.submitting
                                    visible: running
                                    Material.accent: "white"
                                }
                            }
                        }
                    }
                }

                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: root.tr.warehouseStockLevels
                    font: AppTheme.titleMedium
                    color: AppTheme.navy
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "warehouseNoArticles"
                    Layout.fillWidth: true
                    visible: root.viewModel.stockRows.count === 0
                    text: root.tr.warehouseNoArticles
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
                PremiumCard {
                    objectName: "stockTable"
                    Layout.fillWidth: true
                    visible: root.viewModel.stockRows.count > 0
                    padding: 0

                    Column {
                        width: parent.width
                        Repeater {
                            model: root.viewModel.stockRows
                            ItemDelegate {
                                id: stockRow
                                required property var model
                                required property int index
                                objectName: "stockRow:" + model.code
                                width: parent.width
                                leftPadding: 16
                                rightPadding: 16
                                topPadding: 10
                                bottomPadding: 10
                                onClicked: root.viewModel.selectArticle(model.code)
                                background: Rectangle {
                                    color: stockRow.model.critical ? AppTheme.withOpacity(root.criticalRed, 0.06)
                                                                       : "transparent"
                                    radius: AppTheme.cardRadius
                                    Rectangle {
                                        visible: stockRow.index > 0
                                        width: parent.width
                                        height: 1
                                        color: AppTheme.hairline
                                    }
                                }
                                contentItem: RowLayout {
                                    spacing: 12
                                    AppIcon {
                                        objectName: "stockIcon"
                                        name: stockRow.model.critical ? "warning" : "inventory_2"
                                        size: 24
                                        color: stockRow.model.critical ? root.criticalRed : AppTheme.onSurfaceVariant
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: stockRow.model.name
                                            font: AppTheme.bodyLarge
                                            color: AppTheme.onSurface
                                            wrapMode: Text.WordWrap
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: stockRow.model.subtitle
                                            font: AppTheme.bodySmall
                                            color: AppTheme.onSurfaceVariant
                                            wrapMode: Text.WordWrap
                                        }
                                    }
                                    Label {
                                        objectName: "stockQuantity"
                                        text: stockRow.model.quantityText
                                        font.pixelSize: AppTheme.bodyLarge.pixelSize
                                        font.weight: Font.Bold
                                        color: stockRow.model.critical ? root.criticalRed : "#424242"
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: root.viewModel
        function onFormReset() {
            searchField.field.text = "";
            searchField.field.focus = false;
        }
        // An article chosen in the table shows in the search field too.
        function onSelectionChanged() {
            if (root.viewModel.hasSelection && !searchField.field.activeFocus)
                searchField.field.text = root.viewModel.selectedName;
        }
    }
}
