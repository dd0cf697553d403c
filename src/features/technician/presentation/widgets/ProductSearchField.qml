// The field through which a product of the company's stock is chosen: one
// line with a search icon and a label on a light grey rounded filling; while
// it has the focus and options match, a floating panel (at most 360 by 240,
// scrolling) lists them, the products meant for the activity first with an
// orange star, each with its name and "<code> · <quantity> <unit>
// available", the chosen one highlighted. Choosing an option puts its name in
// the field and emits selected(articleCode). The field writes nothing else.
//
//   ProductSearchField {
//       texts: controller.tr
//       items: viewModel.stockItems.value     // see ProductOptionsModel
//       targets: viewModel.articleTargets.value
//       activity: "derattizzazione"           // "" for none
//       selectedArticleCode: tile.articleCode
//       initialText: tile.articleName         // read once, when created
//       onSelected: code => viewModel.chooseProduct(code)
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

Item {
    id: root

    property var items: []
    property var targets: ({})
    property string activity
    property string selectedArticleCode
    property string initialText
    // The field's label; productToDischarge when empty.
    property string label
    // The catalogue of the view (productToDischarge, productAvailable).
    property var texts
    signal selected(string articleCode)

    readonly property alias field: field
    readonly property alias options: options
    readonly property alias panel: panel

    implicitWidth: 320
    implicitHeight: 56

    ProductOptionsModel {
        id: options
        items: root.items
        targets: root.targets
        activity: root.activity
        selectedArticleCode: root.selectedArticleCode
        query: field.text
    }

    TextField {
        id: field
        objectName: "productSearchInput"
        anchors.fill: parent
        leftPadding: 44
        rightPadding: 12
        topPadding: 24
        bottomPadding: 8
        font.pixelSize: 15
        color: AppTheme.onSurface
        placeholderText: ""
        Material.accent: AppTheme.navy
        Component.onCompleted: text = root.initialText

        background: Rectangle {
            radius: 12
            color: "#EEF1F5"
            border.width: field.activeFocus ? 1.5 : 0
            border.color: AppTheme.navy
        }

        AppIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 22
            color: AppTheme.onSurfaceVariant
        }

        Label {
            objectName: "productSearchLabel"
            x: field.leftPadding
            y: 7
            width: field.width - field.leftPadding - field.rightPadding
            text: root.label !== "" ? root.label : (root.texts ? root.texts.productToDischarge : "")
            elide: Text.ElideRight
            font.pixelSize: 12
            color: field.activeFocus ? AppTheme.navy : AppTheme.onSurfaceVariant
        }
    }

    Popup {
        id: panel
        objectName: "productPanel"
        y: root.height + 4
        width: Math.min(360, root.width)
        height: Math.min(240, list.contentHeight)
        padding: 0
        visible: field.activeFocus && options.count > 0
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            color: "white"
            radius: 8
            border.width: 1
            border.color: AppTheme.hairline
        }

        ListView {
            id: list
            objectName: "productOptions"
            anchors.fill: parent
            clip: true
            model: options
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: ItemDelegate {
                id: option
                required property int index
                required property string articleCode
                required property string articleName
                required property string unit
                required property string quantityText
                required property bool targeted
                required property bool selected

                objectName: "productOption:" + articleCode
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                onClicked: {
                    field.text = articleName;
                    field.focus = false;
                    root.selected(articleCode);
                }
                background: Rectangle {
                    color: option.selected ? AppTheme.withOpacity(AppTheme.navy, 0.08)
                         : option.down ? AppTheme.withOpacity(AppTheme.navy, 0.04) : "transparent"
                    Rectangle {
                        visible: option.index < options.count - 1
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: AppTheme.hairline
                    }
                }
                contentItem: RowLayout {
                    spacing: 10
                    Item {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        AppIcon {
                            objectName: "productStar"
                            anchors.fill: parent
                            visible: option.targeted
                            name: "star"
                            size: 20
                            color: AppTheme.accentOrange
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: option.articleName
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.texts ? root.texts.productAvailable(option.articleCode, option.quantityText, option.unit) : ""
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
