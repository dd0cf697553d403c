// One line of the invoice dialog: the check box that includes it, the
// description, quantity (with its unit) and unit price fields, and on the
// right the dismiss button of a line from a billing item or the delete
// button of a line added by hand. Every edit goes to the view model, which
// recomputes totals and completeness.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

RowLayout {
    id: root

    required property InvoiceDialogModel viewModel
    property var texts
    required property int key
    required property bool fromItem
    required property string description
    required property string quantity
    required property string price
    required property string quantityLabel
    required property bool included
    signal dismissRequested(int key)

    readonly property bool editable: included && !viewModel.issuing
    spacing: 8

    CheckBox {
        objectName: "lineIncluded:" + root.key
        Layout.alignment: Qt.AlignTop
        checked: root.included
        enabled: !root.viewModel.issuing
        Material.accent: AppTheme.navy
        onToggled: root.viewModel.setLineIncluded(root.key, checked)
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                text: root.texts.invoiceLineDescription
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
            }
            TextArea {
                objectName: "lineDescription:" + root.key
                Layout.fillWidth: true
                text: root.description
                wrapMode: TextEdit.Wrap
                enabled: root.editable
                selectByMouse: true
                onTextChanged: if (activeFocus) root.viewModel.setLineDescription(root.key, text)
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 2
            Label {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.quantityLabel
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.texts.invoiceLinePrice
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            TextField {
                objectName: "lineQuantity:" + root.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: root.quantity
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                enabled: root.editable
                selectByMouse: true
                onTextEdited: root.viewModel.setLineQuantity(root.key, text)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                TextField {
                    objectName: "linePrice:" + root.key
                    Layout.fillWidth: true
                    text: root.price
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    enabled: root.editable
                    selectByMouse: true
                    onTextEdited: root.viewModel.setLinePrice(root.key, text)
                }
                Label {
                    text: "€"
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
    }
    ToolButton {
        objectName: (root.fromItem ? "lineDismiss:" : "lineDelete:") + root.key
        Layout.alignment: Qt.AlignTop
        enabled: !root.viewModel.issuing
        ToolTip.visible: hovered
        ToolTip.text: root.fromItem ? root.texts.invoiceDismiss : root.texts.commonDelete
        contentItem: AppIcon {
            name: root.fromItem ? "block" : "delete"
            size: 22
            color: AppTheme.onSurfaceVariant
        }
        onClicked: root.fromItem ? root.dismissRequested(root.key) : root.viewModel.removeLine(root.key)
    }
}
